/*
 * Runs the assembled app against a loopback server whose strings carry invisible and
 * direction-changing characters, and checks that the app shows them as visible marks.
 * hostileText() makes such a string from a plain word and hostileShown() gives the form looked for
 * on screen. start() fills the server, opens a window and sends the sessions, chat, permission and
 * board, waiting between steps until the app has caught up. expectMarked() then walks the visible
 * windows through markedTextWalk(), which gathers widget, accessible and painted text into one
 * MarkedTextFound, until every asked word is found marked or a raw character turns up.
 */
#include "HostileServerApp.h"

#include "app/AppViews.h"
#include "net/DeviceToken.h"
#include "store/StoreSamples.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerList.h"
#include "store/session/SessionState.h"
#include "support/PaintedTexts.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SessionDetail.h"
#include "ui/shell/SessionScreen.h"
#include "ui/shell/ShellViewFactories.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <QtCore/QRegularExpression>

namespace halvery::test {

// The word stands directly before U+202E, which turns the drawing order of what follows, so that
// the letters "exe." read as ".exe". The isolate pair U+2066 and U+2069 wraps the word a second
// time, and the zero-width U+200B and U+2060 and the direction mark U+061C sit in and after
// "make". The word goes through fromLatin1, so it must be plain ASCII or Latin-1.
QString hostileText(const char *word)
{
    const QString w = QString::fromLatin1(word);
    return w + QStringLiteral("\u202Eexe.\u2066") + w + QStringLiteral("\u2069 \u200Bma\u2060ke\u061C");
}

// Only the start of a hostileText() is expected: the word and the mark that replaces U+202E, so
// "runs" is looked for as the word followed by U+202E spelled out between U+27E8 and U+27E9. A
// label that cuts off the rest still matches. A word that another one ends with is matched by it
// as well: "tool" is also found in a shown "lasttool", which matters when words are chosen.
QString hostileShown(const char *word)
{
    return QString::fromLatin1(word) + QStringLiteral("\u27E8U+202E\u27E9");
}

// One hit is enough. The characters looked for all lie in the basic plane, so comparing single
// UTF-16 units finds them with no care for surrogate pairs. The mark from hostileShown() spells
// the code in ordinary letters and digits and so never counts as raw.
bool holdsHostileRaw(const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x202E:
        case 0x2066:
        case 0x200B:
        case 0x2060:
        case 0x061C:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Every text goes to `texts`, where the expected words are searched, and one with a raw character
// goes to `raw` too, with `where` in front so that a failure says which property of which widget
// showed it. Empty texts are dropped, since they could satisfy no word and would only fill the
// log.
void markedTextTake(MarkedTextFound &found, const QString &where, const QString &text)
{
    if (text.isEmpty())
        return;
    found.texts << text;
    if (holdsHostileRaw(text))
        found.raw << where + QStringLiteral(": ") + text;
}

namespace {

// Reads what a screen reader could be told, which may differ from what the widget draws. A null or
// invalid node ends its branch, so callers pass on child() and queryAccessibleInterface() results
// unchecked. The limits of 40 levels and 2000 children per node keep a looping or huge tree from
// holding up the test, and what lies beyond them is not read.
void markedTextWalkAccessible(MarkedTextFound &found, QAccessibleInterface *node, int depth)
{
    if (!node || !node->isValid() || depth > 40)
        return;
    const QString role = QString::number(node->role());
    markedTextTake(found, QStringLiteral("accessible name (role ") + role + u')', node->text(QAccessible::Name));
    markedTextTake(
        found, QStringLiteral("accessible description (role ") + role + u')', node->text(QAccessible::Description));
    markedTextTake(found, QStringLiteral("accessible value (role ") + role + u')', node->text(QAccessible::Value));
    // The text interface gives the whole content of a node, from 0 to its character count,
    // including what is scrolled out of view and so never painted.
    if (QAccessibleTextInterface *text = node->textInterface())
        markedTextTake(
            found, QStringLiteral("accessible text (role ") + role + u')', text->text(0, text->characterCount()));
    const int count = node->childCount();
    for (int i = 0; i < count && i < 2000; ++i)
        markedTextWalkAccessible(found, node->child(i), depth + 1);
}

} // namespace

// Adds to `found` and never clears it, so several windows can be gathered into one result. The
// same text is often taken more than once, as widget text, accessible name and paint; that does no
// harm, since the words are only searched for and a single raw entry already fails the phase.
void markedTextWalk(MarkedTextFound &found, QWidget *window)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // findChildren() leaves out the window itself, whose title and accessible name have to be read
    // as well.
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets)) {
        const QString name = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
        // A page that is built but not shown must not count: its marked words would satisfy
        // expectMarked() though the user sees none of them.
        if (!w->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            markedTextTake(found, name + QStringLiteral(" text"), label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            markedTextTake(found, name + QStringLiteral(" text"), button->text());
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            markedTextTake(found, name + QStringLiteral(" text"), line->text());
            markedTextTake(found, name + QStringLiteral(" placeholder"), line->placeholderText());
        }
        // QPlainTextEdit and QTextEdit share no base class that has a placeholder, so each needs a
        // cast of its own. Only the placeholder is read here; the content is left to the
        // accessible text and to the painting.
        if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
            markedTextTake(found, name + QStringLiteral(" placeholder"), edit->placeholderText());
        if (auto *edit = qobject_cast<QTextEdit *>(w))
            markedTextTake(found, name + QStringLiteral(" placeholder"), edit->placeholderText());
        markedTextTake(found, name + QStringLiteral(" tooltip"), w->toolTip());
        markedTextTake(found, name + QStringLiteral(" accessible name"), w->accessibleName());
        markedTextTake(found, name + QStringLiteral(" accessible description"), w->accessibleDescription());
        if (w->isWindow())
            markedTextTake(found, name + QStringLiteral(" window title"), w->windowTitle());
    }
    markedTextWalkAccessible(found, QAccessible::queryAccessibleInterface(window), 0);
    // What the window paints as text: each run on its own for the raw
    // characters, and all of them in the order drawn for the marked words
    // (a mark may be drawn in a face of its own).
    PaintedTexts painted(window->size());
    // Rendering into a paint device that keeps the texts catches what delegates and custom paint
    // code draw, which no widget property holds.
    window->render(&painted);
    const QString className = QString::fromLatin1(window->metaObject()->className());
    for (const QString &text : painted.texts()) {
        if (holdsHostileRaw(text))
            found.raw << className + QStringLiteral(" painted: ") + text;
    }
    // Added directly and not through markedTextTake(), because the runs were checked for raw
    // characters just above. In the joined text a word and its mark are found together even if
    // they were drawn by two calls.
    found.texts << painted.joined();
}

// Searches depth first and tests a node before its children, so the outermost match in tree order
// wins. Matching the end of the name lets a caller leave out what the app puts in front of it; an
// empty `end` matches the first valid node. The result is null when nothing matches within the
// same limits as the accessible walk.
QAccessibleInterface *markedTextFindNamed(QAccessibleInterface *node, const QString &end, int depth)
{
    if (!node || !node->isValid() || depth > 40)
        return nullptr;
    if (node->text(QAccessible::Name).endsWith(end))
        return node;
    for (int i = 0; i < node->childCount() && i < 2000; ++i) {
        if (QAccessibleInterface *found = markedTextFindNamed(node->child(i), end, depth + 1))
            return found;
    }
    return nullptr;
}

namespace {

// Sets the id and the address only; the other fields keep their defaults. The id is the one a
// SessionKey names the server by, "live" in start().
ServerEntry markedTextEntry(const QString &id, const QUrl &url)
{
    ServerEntry e;
    e.id = id;
    e.url = url;
    return e;
}

} // namespace

// The tool inputs are strings that hold JSON, not nested objects, hence the conversion. Compact
// output puts no line breaks in them, and QJsonDocument writes characters beyond ASCII as they
// are, so the hostile ones reach the app unescaped.
QString markedTextJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The session s2, with one running script and one running agent in the background. Their tool use
// ids, use-bash1 and use-agent1, are those of the calls in markedTextRunsChat(), and the script's
// task id bg1 is the one its ScriptRun has there. Change them in both places, or the background
// tasks no longer refer to calls in the chat.
SessionInfo markedTextRunsSession()
{
    SessionInfo info = sampleInfo(QStringLiteral("s2"));
    info.title = hostileText("runs");
    info.cwd = QStringLiteral("/home/u/") + hostileText("folder");
    info.model = hostileText("sessionmodel");
    info.progress = hostileText("progress");
    BackgroundTask script;
    script.taskId = QStringLiteral("bg1");
    script.kind = BackgroundTaskKind::script;
    script.description = hostileText("background");
    script.toolUseId = QStringLiteral("use-bash1");
    script.startedAt = 1'700'000'000'000.0;
    BackgroundTask agent;
    agent.taskId = QStringLiteral("bga");
    agent.kind = BackgroundTaskKind::agent;
    agent.description = hostileText("bgagent");
    agent.toolUseId = QStringLiteral("use-agent1");
    info.background = QList<BackgroundTask> { script, agent };
    return info;
}

// The chat that goes with markedTextRunsSession(): a prompt, an agent with two steps of its own, a
// workflow, a running script and a failed one. start() announces the session but sends the chat of
// s1 only, so this list has to be sent separately. The times rise from item to item, from `at` to
// five seconds later, so the order by time is the order of the list.
QList<ChatItem> markedTextRunsChat()
{
    const double at = 1'700'000'000'000.0;
    ChatItem prompt = person(QStringLiteral("w1"));
    prompt.at = at;
    prompt.text = hostileText("sent");

    ChatItem agent = item(QStringLiteral("w2"), ChatItemKind::tool, at + 1000);
    agent.text = hostileText("agenttext");
    ToolCall agentCall;
    agentCall.useId = QStringLiteral("use-agent1");
    agentCall.name = QStringLiteral("Agent");
    // The description and the agent type are repeated in the SubagentRun below with the same
    // words, so either place being shown satisfies the check for them.
    agentCall.input = markedTextJson(QJsonObject { { QStringLiteral("description"), hostileText("describe") },
        { QStringLiteral("prompt"), hostileText("instructions") },
        { QStringLiteral("subagent_type"), hostileText("agenttype") } });
    agent.tool = agentCall;
    SubagentRun run;
    run.agentType = hostileText("agenttype");
    run.description = hostileText("describe");
    run.model = hostileText("runmodel");
    run.state = SubagentState::running;
    run.isBackground = true;
    run.startedAt = at + 1000;
    run.toolCount = 2;
    run.contextTokens = 1200;
    run.totalUsd = 0.12;
    run.agentId = QStringLiteral("a1");
    agent.subagent = run;
    agent.runSummary = RunSummary { hostileText("runsummary"), 1 };

    // The subagent's own steps: a reply and a relayed message.
    ChatItem step = item(QStringLiteral("w3"), ChatItemKind::claude, at + 2000);
    step.text = hostileText("step");
    // The parent id ties this step to the Agent call with the same useId; the relayed message
    // below has it too. Without it both would be items of the main chat.
    step.parentToolUseId = QStringLiteral("use-agent1");
    ChatItem notice = item(QStringLiteral("w4"), ChatItemKind::notice, at + 2500);
    notice.text = hostileText("relayed");
    notice.sender = hostileText("sender");
    notice.parentToolUseId = QStringLiteral("use-agent1");

    ChatItem workflow = item(QStringLiteral("w5"), ChatItemKind::tool, at + 3000);
    workflow.text = QString();
    ToolCall workflowCall;
    workflowCall.useId = QStringLiteral("use-wf");
    workflowCall.name = QStringLiteral("Workflow");
    workflowCall.input = markedTextJson(QJsonObject { { QStringLiteral("name"), hostileText("flow") } });
    workflow.tool = workflowCall;
    WorkflowRun flow;
    // The ids wf1 and wa1 are part of the path under which start() registers the workflow agent's
    // chat, /api/sessions/s2/workflows/wf1/agents/wa1/chat. If they change here, the registered
    // answer no longer fits the agent.
    flow.taskId = QStringLiteral("wf1");
    flow.name = hostileText("flow");
    flow.state = WorkflowRunState::running;
    flow.startedAt = at + 3000;
    flow.phases = { WorkflowPhase { 0, hostileText("phase"), WorkflowPhaseState::running } };
    WorkflowAgent worker;
    worker.index = 0;
    worker.label = hostileText("worker");
    // Refers to the single phase above, which has index 0.
    worker.phaseIndex = 0;
    worker.state = WorkflowAgentState::running;
    worker.agentId = QStringLiteral("wa1");
    worker.agentType = hostileText("wftype");
    worker.model = hostileText("wfmodel");
    worker.toolCount = 1;
    worker.startedAt = at + 3000;
    worker.lastToolName = hostileText("lasttool");
    worker.hasTranscript = true;
    worker.runSummary = RunSummary { hostileText("wfsummary"), 0 };
    flow.agents = { worker };
    workflow.workflow = flow;

    ChatItem bash = item(QStringLiteral("w6"), ChatItemKind::tool, at + 4000);
    bash.text = hostileText("bashtext");
    ToolCall bashCall;
    bashCall.useId = QStringLiteral("use-bash1");
    bashCall.name = QStringLiteral("Bash");
    bashCall.input = markedTextJson(QJsonObject {
        { QStringLiteral("command"), hostileText("cmd") }, { QStringLiteral("run_in_background"), true } });
    bash.tool = bashCall;
    ScriptRun script;
    script.taskId = QStringLiteral("bg1");
    script.state = SubagentState::running;
    bash.script = script;

    ChatItem ended = item(QStringLiteral("w7"), ChatItemKind::tool, at + 5000);
    ended.text = hostileText("endedscript");
    ToolCall endedCall;
    endedCall.useId = QStringLiteral("use-bash2");
    endedCall.name = QStringLiteral("Bash");
    endedCall.input = markedTextJson(QJsonObject {
        { QStringLiteral("command"), hostileText("endedcmd") }, { QStringLiteral("run_in_background"), true } });
    ended.tool = endedCall;
    // The ended counterpart of the script above: it failed with exit code 2 one second after its
    // call, `at` + 5000 to `at` + 6000, and has output. Its task bg2 is not in the session's
    // background list, which holds running tasks only.
    ScriptRun endedRun;
    endedRun.taskId = QStringLiteral("bg2");
    endedRun.state = SubagentState::failed;
    endedRun.exitCode = 2;
    endedRun.endedAt = at + 6000;
    endedRun.hasOutput = true;
    endedRun.runSummary = RunSummary { hostileText("scriptsummary"), 0 };
    ended.script = endedRun;
    return { prompt, agent, step, notice, workflow, bash, ended };
}

HostileServerApp::HostileServerApp() = default;

// The features were built with references to the controller, the windows and the appearance, so
// they go first, while all of these still exist. The shared factories outlive this object, and are
// cleared only if start() got as far as registering views in them.
HostileServerApp::~HostileServerApp()
{
    features.reset();
    appearance.reset();
    windows.reset();
    if (m_registered)
        ShellViewFactories::shared() = {};
}

// Returns true only when the last step was reached: m_started is set at the very end, and QVERIFY,
// QCOMPARE and QSKIP leave the lambda by a plain return. On false the test is already marked as
// failed or skipped, and the caller has to return at once, since `window` or `controller` may not
// be set.
bool HostileServerApp::start()
{
    // Inside a function of its own, which a failure or a skip leaves early.
    [&] {
        // Listening comes first because the base address, which the server list and the token's
        // account are made from, depends on it.
        QVERIFY(server.listen());
        server.setToken(QByteArrayLiteral("device-token"));
        server.setReply(
            "POST", "/api/sessions/s4/archive", TestSessionServer::Reply::json(QJsonObject { { "ok", true } }));
        // The server's HTTP answers: its paired devices, a routine's files
        // and runs, a folder's recent neighbours, listing, defaults, past
        // sessions and agents, and the chat of a workflow's agent.
        server.setReply("GET", "/api/devices",
            TestSessionServer::Reply::json(
                QJsonArray { QJsonObject { { "id", "d1" }, { "name", hostileText("thisdevice") },
                                 { "platform", "linux" }, { "createdAt", 1'600'000'000'000.0 },
                                 { "lastSeenAt", 1'700'000'000'000.0 }, { "isCurrent", true } },
                    QJsonObject { { "id", "d2" }, { "name", hostileText("device") },
                        { "platform", hostileText("platform") }, { "createdAt", 1'600'000'000'000.0 },
                        { "isCurrent", false } } }));
        server.setReply("GET", "/api/routines/r1/files",
            TestSessionServer::Reply::json(QJsonObject { { "files",
                QJsonArray { QJsonObject { { "name", QString(hostileText("routinefile") + QStringLiteral(".md")) },
                                 { "size", 1200 }, { "isGate", false }, { "text", hostileText("filetext") },
                                 { "note", hostileText("filenote") } },
                    QJsonObject { { "name", QString(hostileText("gate") + QStringLiteral(".sh")) }, { "size", 80 },
                        { "isGate", true } } } } }));
        server.setReply("GET", "/api/routines/r1/runs",
            TestSessionServer::Reply::json(QJsonObject { { "runs",
                QJsonArray {
                    QJsonObject { { "at", 1'700'000'000'000.0 }, { "trigger", "schedule" }, { "result", "error" },
                        { "stdoutHead", hostileText("stdout") }, { "stderrHead", hostileText("stderr") },
                        { "error", hostileText("runerror") }, { "sessionId", "s2" } } } } }));
        // Kept in a member so that a test can compare with the same hostile path. The subfolder in
        // the listing lies under it.
        pickedFolder = QStringLiteral("/home/u/") + hostileText("picked");
        server.setReply("GET", "/api/folders/recent",
            TestSessionServer::Reply::json(QJsonArray {
                QJsonObject { { "path", pickedFolder }, { "name", hostileText("picked") }, { "isGitRepo", true } } }));
        server.setReply("GET", "/api/folders",
            TestSessionServer::Reply::json(
                QJsonArray { QJsonObject { { "path", QString(pickedFolder + QStringLiteral("/sub")) },
                    { "name", hostileText("subfolder") }, { "isGitRepo", false } } }));
        server.setReply("GET", "/api/folders/options",
            TestSessionServer::Reply::json(
                QJsonObject { { "model", hostileText("foldermodel") }, { "effort", "high" } }));
        server.setReply("GET", "/api/folders/sessions",
            TestSessionServer::Reply::json(
                QJsonArray { QJsonObject { { "sessionId", "p1" }, { "title", hostileText("pastsession") },
                    { "updatedAt", 1'700'000'000'000.0 }, { "isOpen", false }, { "isApp", false } } }));
        server.setReply("GET", "/api/folders/agents",
            TestSessionServer::Reply::json(QJsonArray {
                QJsonObject { { "name", hostileText("agentname") }, { "description", hostileText("agentdoes") },
                    { "source", "project" } },
                QJsonObject { { "name", QString(hostileText("plugin") + QStringLiteral(":") + hostileText("tool")) },
                    { "description", hostileText("plugindoes") }, { "source", "plugin" },
                    { "plugin", hostileText("plugin") } } }));
        {
            // Dated one second after the agent wa1 started in markedTextRunsChat():
            // 1'700'000'004'000 against `at` + 3000.
            ChatItem reply = item(QStringLiteral("wa-1"), ChatItemKind::claude, 1'700'000'004'000.0);
            reply.text = hostileText("wfstep");
            server.setReply("GET", "/api/sessions/s2/workflows/wf1/agents/wa1/chat",
                TestSessionServer::Reply::json(QJsonObject { { "items", QJsonArray { markedTextWire(reply) } } }));
        }
        // The desktop's own notification server, which shows a wait.
        QString why;
        // A machine where the notification server can't start skips the test instead of failing
        // it. start() returns false in that case too.
        if (!notifications.start(&why))
            QSKIP(qPrintable(QStringLiteral("no notification server: ") + why));
        center
            = std::make_unique<SystemWaitingNotificationCenter>(notifications.connect(QStringLiteral("app")), f.clock);
        // The notification center, the server entry, the token and the view factories are all in
        // place before the controller is built and the window opened, so nothing read while those
        // are set up misses them.
        f.centerOverride = center.get();
        ServerList::save({ markedTextEntry(QStringLiteral("live"), server.baseUrl()) }, f.defaults);
        // The write is a coroutine; waitFor() runs the event loop until it is done, so the token
        // is stored before the app connects. It has to equal the one given to the server above,
        // and its account is made from the same address as the server entry.
        QCoro::waitFor(KeychainTokenStore(f.secrets).write(
            QStringLiteral("device-token"), DeviceToken::account(server.baseUrl())));
        registerAppViews(ShellViewFactories::shared());
        m_registered = true;
        controller = &f.build(false);
        windows = std::make_unique<AppWindows>(*controller, f.splits);
        appearance = std::make_unique<StoredAppearancePreferences>(
            std::make_shared<Preferences>(f.dir.filePath(QStringLiteral("look.json"))));
        features = std::make_unique<AppFeatures>(*controller, *windows, *appearance);
        window = windows->openWindow(std::nullopt);
        window->resize(1400, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The messages below go out over the live socket, so the app must have connected first.
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));

        ServerHello hello;
        hello.serverVersion = QStringLiteral("1.0.0");
        hello.sdkVersion = QStringLiteral("1.0.0");
        hello.hostName = hostileText("server");
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Hello { hello } }));
        // `info` is a member, so a test can alter this session later and send it again.
        info = sampleInfo(QStringLiteral("s1"));
        info.title = hostileText("title");
        info.cwd = QStringLiteral("/home/u/") + hostileText("folder");
        info.agent = hostileText("agent");
        // A session running subagents and scripts, one that waits on the
        // user with the reason the server gives, one whose turn failed, and
        // one to archive.
        const SessionInfo runs = markedTextRunsSession();
        SessionInfo waiting = sampleInfo(QStringLiteral("s5"));
        waiting.title = hostileText("waiting");
        waiting.attention = SessionAttention::input;
        waiting.waitingSince = 1'700'000'000'000.0;
        waiting.waitingReason = hostileText("reason");
        SessionInfo failed = sampleInfo(QStringLiteral("s3"));
        failed.title = hostileText("failedtitle");
        failed.cwd = QStringLiteral("/home/u/") + hostileText("gone");
        failed.status = SessionStatus::ended;
        failed.endedReason = EndedReason::error;
        failed.error = hostileText("failure");
        failed.folderMissing = true;
        // Has the same folder as s1. The answer to its archive request is registered at the top of
        // start().
        SessionInfo archived = sampleInfo(QStringLiteral("s4"));
        archived.title = hostileText("archived");
        archived.cwd = info.cwd;
        server.sendText(
            wire::encodeJson(ServerToApp { ServerToApp::Sessions { { info, runs, waiting, failed, archived } } }));
        AppStore &store = f.store();
        // Five for s1, s2, s5, s3 and s4. The store must know s1 before it is routed to below.
        QVERIFY(TestSessionServer::waitFor([&] { return store.sessionIDs().size() == 5; }));
        // The session's slash commands, for the composer's suggestions.
        {
            CommandInfo command;
            command.name = hostileText("command");
            command.description = hostileText("commanddoes");
            server.sendText(
                wire::encodeJson(ServerToApp { ServerToApp::Commands { QStringLiteral("s1"), { command } } }));
        }
        // "live" is the id of the saved server entry. The route has to end in the window already
        // open, since the checks and the later steps all use `window`.
        QCOMPARE(
            controller->windows().route(SessionKey { "live", "s1" }, store), WindowRegistry::ShowRoute::currentWindow);
        QVERIFY(window->rootView()->detail()->sessionScreen());

        ChatItem prompt = person(QStringLiteral("p1"));
        prompt.text = hostileText("prompt");
        ChatItem reply = item(QStringLiteral("r1"), ChatItemKind::claude, 1'700'000'001'000.0);
        // Puts hostile text both in running prose and in an inline code span, which Markdown
        // treats as different kinds of text.
        reply.text = QStringLiteral("Saved ") + hostileText("prose") + QStringLiteral("; run `") + hostileText("code")
            + QStringLiteral("` next.");
        // A run of two tool calls with the server's summary, each call with
        // its input and result.
        QList<ChatItem> tools;
        for (const char *id : { "t1", "t2" }) {
            // Adding the size of the list gives each call a time of its own: t1 gets
            // 1'700'000'002'000 and t2 one millisecond more, with their results 500 ms after each.
            // Both calls use the same words, so one of them being shown is enough for
            // expectMarked().
            ChatItem tool = item(QString::fromLatin1(id), ChatItemKind::tool, 1'700'000'002'000.0 + tools.size());
            ToolCall call;
            call.useId = QStringLiteral("use-") + QString::fromLatin1(id);
            call.name = hostileText("tool");
            tool.text = call.name + QStringLiteral(": ") + hostileText("call");
            call.input = markedTextJson(QJsonObject { { QStringLiteral("command"), hostileText("input") } });
            call.result = hostileText("result");
            call.resultAt = tool.at + 500;
            tool.tool = call;
            tools << tool;
        }
        tools[0].runSummary = RunSummary { hostileText("summary"), 2 };
        server.sendText(wire::encodeJson(
            ServerToApp { ServerToApp::Chat { QStringLiteral("s1"), { prompt, reply, tools[0], tools[1] }, true } }));
        PermissionRequest request;
        // The id of a request is that of its session, s1; the request itself is told apart by
        // requestId.
        request.id = QStringLiteral("s1");
        request.requestId = QStringLiteral("q1");
        request.toolName = hostileText("asked");
        request.title = hostileText("permission");
        request.input = markedTextJson(QJsonObject { { QStringLiteral("command"), hostileText("approve") } });
        request.at = 1'700'000'003'000.0;
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Permission { request } }));
        // Four items are the prompt, the reply and the two tool calls. Both the chat and the
        // permission must have arrived before the board is sent and a test begins to look.
        QVERIFY(TestSessionServer::waitFor([&] {
            return store.state(QStringLiteral("s1")).chat().size() == 4
                && !store.state(QStringLiteral("s1")).permissions().isEmpty();
        }));

        // The session's board, as the server sends it once the session is
        // open: a block, a to-do and a file the session changed.
        BoardView board;
        board.id = QStringLiteral("s1");
        // The server sends the board as text and also already taken apart into blocks and to-dos.
        // Nothing here derives one from the other, so a change to the text must be repeated in the
        // blocks and the to-dos.
        board.text = hostileText("board") + QStringLiteral("\n\n- [ ] ") + hostileText("todo");
        board.blocks = { BoardBlock { 0,
            { SegmentView {
                SegmentMarkdown { 0, { ListRun { ListRunText { hostileText("board"), 0, false } } } } } } } };
        board.todos = { TodoItem { hostileText("todo"), TodoState::pending, 2 } };
        // The diff lines begin with a space, a minus and a plus for unchanged, removed and added.
        // The hostile text follows that first character, so the line's kind stays readable.
        board.changedFiles = { ChangedFileView {
            QStringLiteral("/home/u/") + hostileText("changed") + QStringLiteral("/main.cpp"), 2, 1,
            { { QStringLiteral(" ") + hostileText("unchanged"), QStringLiteral("-") + hostileText("removed"),
                QStringLiteral("+") + hostileText("added") } } } };
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Board { board } }));
        QVERIFY(TestSessionServer::waitFor([&] { return store.state(QStringLiteral("s1")).isBoardLoaded(); }));
        // Chat and board side by side, whatever an earlier test of this
        // process left as the remembered choice.
        window->shell().setPaneChoice(PaneChoice::standard());
        // With one pane hidden its widgets would be skipped by markedTextWalk(), and words of the
        // chat or of the board could never be found.
        QVERIFY(TestSessionServer::waitFor([&] { return window->shell().shownPaneMode() == PaneMode::both; }));
        m_started = true;
    }();
    return m_started;
}

// Passes when each of `words` is shown marked somewhere in the visible windows and no raw
// character is seen. With no words, one pass without raw characters is enough. `more` may add
// texts the walk doesn't reach; it runs on every pass, so it must bear being repeated. `phase`
// names the step in messages and picture names.
bool HostileServerApp::expectMarked(
    const char *phase, const QList<const char *> &words, const std::function<void(MarkedTextFound &)> &more)
{
    QStringList missing;
    MarkedTextFound found;
    const bool shown = QTest::qWaitFor(
        [&] {
            QApplication::processEvents();
            // Each pass starts afresh, so a text that has since gone can't satisfy a word, and all
            // words must be visible in the same pass.
            found = {};
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible())
                    markedTextWalk(found, top);
            }
            if (more)
                more(found);
            // The line break between texts keeps a word at the end of one from joining a mark at
            // the start of the next.
            const QString all = found.texts.join(u'\n');
            missing.clear();
            for (const char *word : words) {
                if (!all.contains(hostileShown(word)))
                    missing << QString::fromLatin1(word);
            }
            // A raw character ends the waiting at once, as more time could not make the phase
            // pass. qWaitFor() then returns true though words may be missing, which is why `raw`
            // is tested separately, and first, below.
            return missing.isEmpty() || !found.raw.isEmpty();
        },
        kEventuallyMs);
    if (!found.raw.isEmpty() || !shown) {
        // Logs everything that was seen, one text to a line: inner line breaks become "|".
        for (const QString &text : std::as_const(found.texts))
            qWarning().noquote() << phase << "TEXT:" << QString(text).replace(u'\n', u'|');
    }
    // QVERIFY2 returns without a value, which a function returning bool can't do, so it runs in a
    // lambda and the outcome is asked for afterwards. currentTestFailed() covers the whole test
    // function, so an earlier failure in it makes this phase return false too.
    [&] {
        QVERIFY2(found.raw.isEmpty(), qPrintable(QString::fromLatin1(phase) + u'\n' + found.raw.join(u'\n')));
        QVERIFY2(shown,
            qPrintable(
                QString::fromLatin1(phase) + QStringLiteral(": not shown: ") + missing.join(QStringLiteral(", "))));
    }();
    if (QTest::currentTestFailed())
        return false;
    // What each window showed, for review.
    ++m_phases;
    const QString dir
        = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/servertextmarks");
    QDir().mkpath(dir);
    int shot = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->size().isEmpty())
            continue;
        // In the third phase to pass, one called "Board 2 open" gives a name ending in
        // "-03-Board-open-1.png". Reducing the phase to letters and hyphens keeps slashes out of
        // the file name, and percent signs away from the arg() call that follows. Only windows
        // really pictured raise `shot`.
        const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                 .arg(QString::fromLatin1(QTest::currentTestFunction()))
                                 .arg(m_phases, 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(phase).replace(
                                     QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("-")))
                                 .arg(++shot);
        // The pictures are an extra: the result of save() is dropped on purpose, so a folder that
        // can't be written to doesn't fail the test.
        static_cast<void>(top->grab().save(dir + u'/' + name));
    }
    return true;
}

} // namespace halvery::test
