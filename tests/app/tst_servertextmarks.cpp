// Server text on every screen of the assembled app, against the loopback
// test server: each string the server sends (the server's name; the
// sessions' titles, folders, agents, models, waiting reasons, errors and
// background tasks; prose and code, prompts, tool names, inputs, results and
// summaries; subagent runs, workflows with their phases and agents, scripts
// and their output; the permission asked; the board; routines with their
// files and runs; paired devices; a folder's past sessions, agents and
// defaults; slash commands) holds direction controls and zero-width
// characters. The test opens the screens one after another (the session's
// chat and board, a changed file's diff, the archive notice, the server's
// page with a paired device and its Remove confirmation, the muted folders
// of the notification settings, the sidebar's tooltips, a routine's screen
// with its files and runs, a waiting session's title line, the composer's
// Last sent preview and its slash suggestions, the subagent strip and the run
// panel of a subagent, a workflow's agent and a script with its stop alert,
// an ended session's composer, New Session's folder page with its past
// sessions and the agent picker, the settings sections, quick open and the
// desktop notification of a wait). On each, no widget text, placeholder,
// tooltip, window title, accessible text of any window, nor any text painted
// (each window is rendered onto a surface that keeps what is drawn as text)
// holds one of the characters raw, and each surface shows its text, marked.

#include "app/AppFeatures.h"
#include "app/AppViews.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "net/DeviceToken.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/StoreSamples.h"
#include "store/app/AppStore.h"
#include "store/app/RoutineKey.h"
#include "store/hub/ServerList.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/CompactSheetModel.h"
#include "store/shell/window/SettingsPage.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "support/PaintedTexts.h"
#include "support/TestMain.h"
#include "support/TestNotificationServer.h"
#include "support/TestSessionServer.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/newsession/AgentPicker.h"
#include "ui/newsession/LaunchPickerButton.h"
#include "ui/newsession/LaunchPickers.h"
#include "ui/newsession/NewSessionDetail.h"
#include "ui/newsession/NewSessionSheet.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SessionDetail.h"
#include "ui/shell/SessionScreen.h"
#include "ui/shell/ShellFixture.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/sidebar/SidebarListView.h"
#include "ui/subagents/RunPanelHeader.h"
#include "ui/subagents/ScriptOutputPanel.h"
#include "ui/subagents/SubagentStripList.h"
#include "ui/tools/ExpandAllCommand.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtGui/QAccessible>
#include <QtGui/QHelpEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolTip>

using namespace halvery;
using namespace halvery::test;

namespace {

// What each server string holds: an override, an isolate and its pop, a
// zero-width space, a word joiner and the Arabic letter mark.
QString markedTextSample(const char *word)
{
    const QString w = QString::fromLatin1(word);
    return w + QStringLiteral("\u202Eexe.\u2066") + w + QStringLiteral("\u2069 \u200Bma\u2060ke\u061C");
}

// How a surface shows its word once marked.
QString markedTextShown(const char *word)
{
    return QString::fromLatin1(word) + QStringLiteral("\u27E8U+202E\u27E9");
}

// The characters none of which may reach the screen raw. (The pop of an
// isolate is left out: a name the app isolates ends in its own.)
bool markedTextHoldsRaw(const QString &text)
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

struct MarkedTextFound
{
    QStringList texts; // every text found, to look for the marked words
    QStringList raw; // where a raw hidden character was found
};

void markedTextTake(MarkedTextFound &found, const QString &where, const QString &text)
{
    if (text.isEmpty())
        return;
    found.texts << text;
    if (markedTextHoldsRaw(text))
        found.raw << where + QStringLiteral(": ") + text;
}

void markedTextWalkAccessible(MarkedTextFound &found, QAccessibleInterface *node, int depth)
{
    if (!node || !node->isValid() || depth > 40)
        return;
    const QString role = QString::number(node->role());
    markedTextTake(found, QStringLiteral("accessible name (role ") + role + u')', node->text(QAccessible::Name));
    markedTextTake(
        found, QStringLiteral("accessible description (role ") + role + u')', node->text(QAccessible::Description));
    markedTextTake(found, QStringLiteral("accessible value (role ") + role + u')', node->text(QAccessible::Value));
    if (QAccessibleTextInterface *text = node->textInterface())
        markedTextTake(
            found, QStringLiteral("accessible text (role ") + role + u')', text->text(0, text->characterCount()));
    const int count = node->childCount();
    for (int i = 0; i < count && i < 2000; ++i)
        markedTextWalkAccessible(found, node->child(i), depth + 1);
}

void markedTextWalk(MarkedTextFound &found, QWidget *window)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets)) {
        const QString name = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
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
    window->render(&painted);
    const QString className = QString::fromLatin1(window->metaObject()->className());
    for (const QString &text : painted.texts()) {
        if (markedTextHoldsRaw(text))
            found.raw << className + QStringLiteral(" painted: ") + text;
    }
    found.texts << painted.joined();
}

// The first accessible node, depth first, whose name ends with `end`.
QAccessibleInterface *markedTextFindNamed(QAccessibleInterface *node, const QString &end, int depth = 0)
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

ServerEntry markedTextEntry(const QString &id, const QUrl &url)
{
    ServerEntry e;
    e.id = id;
    e.url = url;
    return e;
}

QString markedTextJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

template <class T> QJsonValue markedTextWire(const T &record)
{
    return QJsonDocument::fromJson(wire::encodeJson(record)).object();
}

// A session with subagent runs, a workflow and background scripts, and a
// prompt of its own.
SessionInfo markedTextRunsSession()
{
    SessionInfo info = sampleInfo(QStringLiteral("s2"));
    info.title = markedTextSample("runs");
    info.cwd = QStringLiteral("/home/u/") + markedTextSample("folder");
    info.model = markedTextSample("sessionmodel");
    info.progress = markedTextSample("progress");
    BackgroundTask script;
    script.taskId = QStringLiteral("bg1");
    script.kind = BackgroundTaskKind::script;
    script.description = markedTextSample("background");
    script.toolUseId = QStringLiteral("use-bash1");
    script.startedAt = 1'700'000'000'000.0;
    BackgroundTask agent;
    agent.taskId = QStringLiteral("bga");
    agent.kind = BackgroundTaskKind::agent;
    agent.description = markedTextSample("bgagent");
    agent.toolUseId = QStringLiteral("use-agent1");
    info.background = QList<BackgroundTask> { script, agent };
    return info;
}

QList<ChatItem> markedTextRunsChat()
{
    const double at = 1'700'000'000'000.0;
    ChatItem prompt = person(QStringLiteral("w1"));
    prompt.at = at;
    prompt.text = markedTextSample("sent");

    ChatItem agent = item(QStringLiteral("w2"), ChatItemKind::tool, at + 1000);
    agent.text = markedTextSample("agenttext");
    ToolCall agentCall;
    agentCall.useId = QStringLiteral("use-agent1");
    agentCall.name = QStringLiteral("Agent");
    agentCall.input = markedTextJson(QJsonObject { { QStringLiteral("description"), markedTextSample("describe") },
        { QStringLiteral("prompt"), markedTextSample("instructions") },
        { QStringLiteral("subagent_type"), markedTextSample("agenttype") } });
    agent.tool = agentCall;
    SubagentRun run;
    run.agentType = markedTextSample("agenttype");
    run.description = markedTextSample("describe");
    run.model = markedTextSample("runmodel");
    run.state = SubagentState::running;
    run.isBackground = true;
    run.startedAt = at + 1000;
    run.toolCount = 2;
    run.contextTokens = 1200;
    run.totalUsd = 0.12;
    run.agentId = QStringLiteral("a1");
    agent.subagent = run;
    agent.runSummary = RunSummary { markedTextSample("runsummary"), 1 };

    // The subagent's own steps: a reply and a relayed message.
    ChatItem step = item(QStringLiteral("w3"), ChatItemKind::claude, at + 2000);
    step.text = markedTextSample("step");
    step.parentToolUseId = QStringLiteral("use-agent1");
    ChatItem notice = item(QStringLiteral("w4"), ChatItemKind::notice, at + 2500);
    notice.text = markedTextSample("relayed");
    notice.sender = markedTextSample("sender");
    notice.parentToolUseId = QStringLiteral("use-agent1");

    ChatItem workflow = item(QStringLiteral("w5"), ChatItemKind::tool, at + 3000);
    workflow.text = QString();
    ToolCall workflowCall;
    workflowCall.useId = QStringLiteral("use-wf");
    workflowCall.name = QStringLiteral("Workflow");
    workflowCall.input = markedTextJson(QJsonObject { { QStringLiteral("name"), markedTextSample("flow") } });
    workflow.tool = workflowCall;
    WorkflowRun flow;
    flow.taskId = QStringLiteral("wf1");
    flow.name = markedTextSample("flow");
    flow.state = WorkflowRunState::running;
    flow.startedAt = at + 3000;
    flow.phases = { WorkflowPhase { 0, markedTextSample("phase"), WorkflowPhaseState::running } };
    WorkflowAgent worker;
    worker.index = 0;
    worker.label = markedTextSample("worker");
    worker.phaseIndex = 0;
    worker.state = WorkflowAgentState::running;
    worker.agentId = QStringLiteral("wa1");
    worker.agentType = markedTextSample("wftype");
    worker.model = markedTextSample("wfmodel");
    worker.toolCount = 1;
    worker.startedAt = at + 3000;
    worker.lastToolName = markedTextSample("lasttool");
    worker.hasTranscript = true;
    worker.runSummary = RunSummary { markedTextSample("wfsummary"), 0 };
    flow.agents = { worker };
    workflow.workflow = flow;

    ChatItem bash = item(QStringLiteral("w6"), ChatItemKind::tool, at + 4000);
    bash.text = markedTextSample("bashtext");
    ToolCall bashCall;
    bashCall.useId = QStringLiteral("use-bash1");
    bashCall.name = QStringLiteral("Bash");
    bashCall.input = markedTextJson(QJsonObject {
        { QStringLiteral("command"), markedTextSample("cmd") }, { QStringLiteral("run_in_background"), true } });
    bash.tool = bashCall;
    ScriptRun script;
    script.taskId = QStringLiteral("bg1");
    script.state = SubagentState::running;
    bash.script = script;

    ChatItem ended = item(QStringLiteral("w7"), ChatItemKind::tool, at + 5000);
    ended.text = markedTextSample("endedscript");
    ToolCall endedCall;
    endedCall.useId = QStringLiteral("use-bash2");
    endedCall.name = QStringLiteral("Bash");
    endedCall.input = markedTextJson(QJsonObject {
        { QStringLiteral("command"), markedTextSample("endedcmd") }, { QStringLiteral("run_in_background"), true } });
    ended.tool = endedCall;
    ScriptRun endedRun;
    endedRun.taskId = QStringLiteral("bg2");
    endedRun.state = SubagentState::failed;
    endedRun.exitCode = 2;
    endedRun.endedAt = at + 6000;
    endedRun.hasOutput = true;
    endedRun.runSummary = RunSummary { markedTextSample("scriptsummary"), 0 };
    ended.script = endedRun;
    return { prompt, agent, step, notice, workflow, bash, ended };
}

} // namespace

class ServerTextMarksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noScreenShowsServerTextRaw()
    {
        TestSessionServer server;
        QVERIFY(server.listen());
        server.setToken(QByteArrayLiteral("device-token"));
        server.setReply(
            "POST", "/api/sessions/s4/archive", TestSessionServer::Reply::json(QJsonObject { { "ok", true } }));
        // The server's HTTP answers: its paired devices, a routine's files
        // and runs, a folder's recent neighbours, listing, defaults, past
        // sessions and agents, and the chat of a workflow's agent.
        server.setReply("GET", "/api/devices",
            TestSessionServer::Reply::json(
                QJsonArray { QJsonObject { { "id", "d1" }, { "name", markedTextSample("thisdevice") },
                                 { "platform", "linux" }, { "createdAt", 1'600'000'000'000.0 },
                                 { "lastSeenAt", 1'700'000'000'000.0 }, { "isCurrent", true } },
                    QJsonObject { { "id", "d2" }, { "name", markedTextSample("device") },
                        { "platform", markedTextSample("platform") }, { "createdAt", 1'600'000'000'000.0 },
                        { "isCurrent", false } } }));
        server.setReply("GET", "/api/routines/r1/files",
            TestSessionServer::Reply::json(QJsonObject { { "files",
                QJsonArray { QJsonObject { { "name", QString(markedTextSample("routinefile") + QStringLiteral(".md")) },
                                 { "size", 1200 }, { "isGate", false }, { "text", markedTextSample("filetext") },
                                 { "note", markedTextSample("filenote") } },
                    QJsonObject { { "name", QString(markedTextSample("gate") + QStringLiteral(".sh")) }, { "size", 80 },
                        { "isGate", true } } } } }));
        server.setReply("GET", "/api/routines/r1/runs",
            TestSessionServer::Reply::json(QJsonObject { { "runs",
                QJsonArray {
                    QJsonObject { { "at", 1'700'000'000'000.0 }, { "trigger", "schedule" }, { "result", "error" },
                        { "stdoutHead", markedTextSample("stdout") }, { "stderrHead", markedTextSample("stderr") },
                        { "error", markedTextSample("runerror") }, { "sessionId", "s2" } } } } }));
        const QString pickedFolder = QStringLiteral("/home/u/") + markedTextSample("picked");
        server.setReply("GET", "/api/folders/recent",
            TestSessionServer::Reply::json(QJsonArray { QJsonObject {
                { "path", pickedFolder }, { "name", markedTextSample("picked") }, { "isGitRepo", true } } }));
        server.setReply("GET", "/api/folders",
            TestSessionServer::Reply::json(
                QJsonArray { QJsonObject { { "path", QString(pickedFolder + QStringLiteral("/sub")) },
                    { "name", markedTextSample("subfolder") }, { "isGitRepo", false } } }));
        server.setReply("GET", "/api/folders/options",
            TestSessionServer::Reply::json(
                QJsonObject { { "model", markedTextSample("foldermodel") }, { "effort", "high" } }));
        server.setReply("GET", "/api/folders/sessions",
            TestSessionServer::Reply::json(
                QJsonArray { QJsonObject { { "sessionId", "p1" }, { "title", markedTextSample("pastsession") },
                    { "updatedAt", 1'700'000'000'000.0 }, { "isOpen", false }, { "isApp", false } } }));
        server.setReply("GET", "/api/folders/agents",
            TestSessionServer::Reply::json(QJsonArray {
                QJsonObject { { "name", markedTextSample("agentname") },
                    { "description", markedTextSample("agentdoes") }, { "source", "project" } },
                QJsonObject {
                    { "name", QString(markedTextSample("plugin") + QStringLiteral(":") + markedTextSample("tool")) },
                    { "description", markedTextSample("plugindoes") }, { "source", "plugin" },
                    { "plugin", markedTextSample("plugin") } } }));
        {
            ChatItem reply = item(QStringLiteral("wa-1"), ChatItemKind::claude, 1'700'000'004'000.0);
            reply.text = markedTextSample("wfstep");
            server.setReply("GET", "/api/sessions/s2/workflows/wf1/agents/wa1/chat",
                TestSessionServer::Reply::json(QJsonObject { { "items", QJsonArray { markedTextWire(reply) } } }));
        }
        // The desktop's own notification server, which shows a wait.
        TestNotificationServer notifications;
        QString why;
        if (!notifications.start(&why))
            QSKIP(qPrintable(QStringLiteral("no notification server: ") + why));
        std::unique_ptr<SystemWaitingNotificationCenter> center;
        ShellFixture f;
        center
            = std::make_unique<SystemWaitingNotificationCenter>(notifications.connect(QStringLiteral("app")), f.clock);
        f.centerOverride = center.get();
        ServerList::save({ markedTextEntry(QStringLiteral("live"), server.baseUrl()) }, f.defaults);
        QCoro::waitFor(KeychainTokenStore(f.secrets).write(
            QStringLiteral("device-token"), DeviceToken::account(server.baseUrl())));
        registerAppViews(ShellViewFactories::shared());
        const auto unregister = qScopeGuard([] { ShellViewFactories::shared() = {}; });
        AppController &controller = f.build(false);
        AppWindows windows(controller, f.splits);
        StoredAppearancePreferences appearance { std::make_shared<Preferences>(
            f.dir.filePath(QStringLiteral("look.json"))) };
        AppFeatures features(controller, windows, appearance);
        MainWindow *window = windows.openWindow(std::nullopt);
        window->resize(1400, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));

        int phases = 0;
        // Waits until every word shows marked on some screen, or until a raw
        // character turns up; then nothing may be raw, and nothing missing.
        // False once the test failed.
        const auto expectMarked = [&](const char *phase, const QList<const char *> &words,
                                      const std::function<void(MarkedTextFound &)> &more = {}) -> bool {
            QStringList missing;
            MarkedTextFound found;
            const bool shown = QTest::qWaitFor(
                [&] {
                    QApplication::processEvents();
                    found = {};
                    for (QWidget *top : QApplication::topLevelWidgets()) {
                        if (top->isVisible())
                            markedTextWalk(found, top);
                    }
                    if (more)
                        more(found);
                    const QString all = found.texts.join(u'\n');
                    missing.clear();
                    for (const char *word : words) {
                        if (!all.contains(markedTextShown(word)))
                            missing << QString::fromLatin1(word);
                    }
                    return missing.isEmpty() || !found.raw.isEmpty();
                },
                kEventuallyMs);
            if (!found.raw.isEmpty() || !shown) {
                for (const QString &text : std::as_const(found.texts))
                    qWarning().noquote() << phase << "TEXT:" << QString(text).replace(u'\n', u'|');
            }
            [&] {
                QVERIFY2(found.raw.isEmpty(), qPrintable(QString::fromLatin1(phase) + u'\n' + found.raw.join(u'\n')));
                QVERIFY2(shown,
                    qPrintable(QString::fromLatin1(phase) + QStringLiteral(": not shown: ")
                        + missing.join(QStringLiteral(", "))));
            }();
            if (QTest::currentTestFailed())
                return false;
            // What each window showed, for review.
            ++phases;
            const QString dir
                = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/servertextmarks");
            QDir().mkpath(dir);
            int shot = 0;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible() || top->size().isEmpty())
                    continue;
                const QString name = QStringLiteral("%1-%2-%3.png")
                                         .arg(phases, 2, 10, QLatin1Char('0'))
                                         .arg(QString::fromLatin1(phase).replace(
                                             QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("-")))
                                         .arg(++shot);
                static_cast<void>(top->grab().save(dir + u'/' + name));
            }
            return true;
        };

        ServerHello hello;
        hello.serverVersion = QStringLiteral("1.0.0");
        hello.sdkVersion = QStringLiteral("1.0.0");
        hello.hostName = markedTextSample("server");
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Hello { hello } }));
        SessionInfo info = sampleInfo(QStringLiteral("s1"));
        info.title = markedTextSample("title");
        info.cwd = QStringLiteral("/home/u/") + markedTextSample("folder");
        info.agent = markedTextSample("agent");
        // A session running subagents and scripts, one that waits on the
        // user with the reason the server gives, one whose turn failed, and
        // one to archive.
        const SessionInfo runs = markedTextRunsSession();
        SessionInfo waiting = sampleInfo(QStringLiteral("s5"));
        waiting.title = markedTextSample("waiting");
        waiting.attention = SessionAttention::input;
        waiting.waitingSince = 1'700'000'000'000.0;
        waiting.waitingReason = markedTextSample("reason");
        SessionInfo failed = sampleInfo(QStringLiteral("s3"));
        failed.title = markedTextSample("failedtitle");
        failed.cwd = QStringLiteral("/home/u/") + markedTextSample("gone");
        failed.status = SessionStatus::ended;
        failed.endedReason = EndedReason::error;
        failed.error = markedTextSample("failure");
        failed.folderMissing = true;
        SessionInfo archived = sampleInfo(QStringLiteral("s4"));
        archived.title = markedTextSample("archived");
        archived.cwd = info.cwd;
        server.sendText(
            wire::encodeJson(ServerToApp { ServerToApp::Sessions { { info, runs, waiting, failed, archived } } }));
        AppStore &store = f.store();
        QVERIFY(TestSessionServer::waitFor([&] { return store.sessionIDs().size() == 5; }));
        // The session's slash commands, for the composer's suggestions.
        {
            CommandInfo command;
            command.name = markedTextSample("command");
            command.description = markedTextSample("commanddoes");
            server.sendText(
                wire::encodeJson(ServerToApp { ServerToApp::Commands { QStringLiteral("s1"), { command } } }));
        }
        QCOMPARE(
            controller.windows().route(SessionKey { "live", "s1" }, store), WindowRegistry::ShowRoute::currentWindow);
        QVERIFY(window->rootView()->detail()->sessionScreen());

        ChatItem prompt = person(QStringLiteral("p1"));
        prompt.text = markedTextSample("prompt");
        ChatItem reply = item(QStringLiteral("r1"), ChatItemKind::claude, 1'700'000'001'000.0);
        reply.text = QStringLiteral("Saved ") + markedTextSample("prose") + QStringLiteral("; run `")
            + markedTextSample("code") + QStringLiteral("` next.");
        // A run of two tool calls with the server's summary, each call with
        // its input and result.
        QList<ChatItem> tools;
        for (const char *id : { "t1", "t2" }) {
            ChatItem tool = item(QString::fromLatin1(id), ChatItemKind::tool, 1'700'000'002'000.0 + tools.size());
            ToolCall call;
            call.useId = QStringLiteral("use-") + QString::fromLatin1(id);
            call.name = markedTextSample("tool");
            tool.text = call.name + QStringLiteral(": ") + markedTextSample("call");
            call.input = markedTextJson(QJsonObject { { QStringLiteral("command"), markedTextSample("input") } });
            call.result = markedTextSample("result");
            call.resultAt = tool.at + 500;
            tool.tool = call;
            tools << tool;
        }
        tools[0].runSummary = RunSummary { markedTextSample("summary"), 2 };
        server.sendText(wire::encodeJson(
            ServerToApp { ServerToApp::Chat { QStringLiteral("s1"), { prompt, reply, tools[0], tools[1] }, true } }));
        PermissionRequest request;
        request.id = QStringLiteral("s1");
        request.requestId = QStringLiteral("q1");
        request.toolName = markedTextSample("asked");
        request.title = markedTextSample("permission");
        request.input = markedTextJson(QJsonObject { { QStringLiteral("command"), markedTextSample("approve") } });
        request.at = 1'700'000'003'000.0;
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Permission { request } }));
        QVERIFY(TestSessionServer::waitFor([&] {
            return store.state(QStringLiteral("s1")).chat().size() == 4
                && !store.state(QStringLiteral("s1")).permissions().isEmpty();
        }));

        // The session's board, as the server sends it once the session is
        // open: a block, a to-do and a file the session changed.
        BoardView board;
        board.id = QStringLiteral("s1");
        board.text = markedTextSample("board") + QStringLiteral("\n\n- [ ] ") + markedTextSample("todo");
        board.blocks = { BoardBlock { 0,
            { SegmentView {
                SegmentMarkdown { 0, { ListRun { ListRunText { markedTextSample("board"), 0, false } } } } } } } };
        board.todos = { TodoItem { markedTextSample("todo"), TodoState::pending, 2 } };
        board.changedFiles = { ChangedFileView {
            QStringLiteral("/home/u/") + markedTextSample("changed") + QStringLiteral("/main.cpp"), 2, 1,
            { { QStringLiteral(" ") + markedTextSample("unchanged"), QStringLiteral("-") + markedTextSample("removed"),
                QStringLiteral("+") + markedTextSample("added") } } } };
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Board { board } }));
        QVERIFY(TestSessionServer::waitFor([&] { return store.state(QStringLiteral("s1")).isBoardLoaded(); }));
        // Its diff, opened with a click on the file's row.
        BoardTableList *boardList = nullptr;
        QRect fileRow;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (BoardTableList *list : window->findChildren<BoardTableList *>()) {
                    QAccessibleInterface *row = list->isVisible()
                        ? markedTextFindNamed(
                            QAccessible::queryAccessibleInterface(list), QStringLiteral("main.cpp, 2 added, 1 removed"))
                        : nullptr;
                    if (row && !row->rect().isEmpty()) {
                        boardList = list;
                        fileRow = row->rect();
                        return true;
                    }
                }
                return false;
            },
            kEventuallyMs));
        QTest::mouseClick(
            boardList->viewport(), Qt::LeftButton, {}, boardList->viewport()->mapFromGlobal(fileRow.center()));

        // The notice of an archived session, with its undo.
        QCOMPARE(QCoro::waitFor(store.archiveSessions({ QStringLiteral("s4") })), QStringList { QStringLiteral("s4") });

        // A routine, on its screen in a second window: its files and runs.
        RoutineInfo routine;
        routine.id = QStringLiteral("r1");
        routine.name = markedTextSample("routine");
        routine.folder = info.cwd;
        routine.path = info.cwd + QStringLiteral("/routine.md");
        routine.scheduleText = markedTextSample("schedule");
        routine.script = markedTextSample("gatecommand");
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Routines { { routine } } }));
        QVERIFY(TestSessionServer::waitFor([&] { return !store.routines().isEmpty(); }));
        MainWindow *routineWindow = windows.openWindow(std::nullopt, false);
        routineWindow->shell().selectRoutine(RoutineKey { QStringLiteral("live"), QStringLiteral("r1") });
        routineWindow->resize(1000, 700);
        routineWindow->show();

        // A wait the server finds due while the app is in the background:
        // the desktop shows it; once withdrawn, its server tells what it showed.
        f.appActive = false;
        WaitingDue due;
        due.id = QStringLiteral("s1");
        due.waitingSince = 1500;
        due.title = markedTextSample("waits");
        due.body = markedTextSample("asks");
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::WaitingDue { due } }));
        QVERIFY(TestSessionServer::waitFor([&] { return notifications.displayed() == 1; }));
        // The desktop's answer with the notification's id comes after it is shown.
        QStringList delivered;
        QVERIFY(TestSessionServer::waitFor([&] {
            delivered.clear();
            for (const DeliveredWaitNotification &d : QCoro::waitFor(center->deliveredWaits()))
                delivered << d.identifier;
            return delivered.size() == 1;
        }));
        center->removeDelivered(delivered);
        QVERIFY(TestSessionServer::waitFor([&] { return notifications.history().size() == 1; }));
        const QVariantMap shownNotification = notifications.history().first();
        f.appActive = true;

        // Every detail of the chat open: the tool call's input and result.
        ExpandAll::perform(ExpandAllCommand::toolRuns, &store.state(QStringLiteral("s1")), std::nullopt);
        ExpandAll::perform(ExpandAllCommand::chatDetails, &store.state(QStringLiteral("s1")), std::nullopt);

        // The confirmation that deletes the folder's archived sessions.
        window->shell().setDeleteArchivedScope(DeleteArchivedScope::folder(info.cwd));
        // The server's page, in a window of its own, with its paired devices.
        QVERIFY(ShellViewFactories::shared().serverPage);
        ShellViewFactories::shared().serverPage(window, QStringLiteral("live"));

        // Settings › Notifications, which lists the sessions' folders to mute.
        SettingsPageView settings(
            controller.hub(), controller.clock(), SettingsPage::section(SettingsSection::notifications), std::nullopt);
        settings.resize(600, 700);
        settings.show();

        // The sidebar's tooltips, asked for where its new-session button
        // for the session's folder lies, and the desktop's notification.
        const auto notificationAndTooltips = [&](MarkedTextFound &found) {
            markedTextTake(found, QStringLiteral("notification title"),
                shownNotification.value(QStringLiteral("summary")).toString());
            markedTextTake(
                found, QStringLiteral("notification body"), shownNotification.value(QStringLiteral("body")).toString());
            if (auto *list = window->findChild<SidebarListView *>()) {
                QAccessibleInterface *node = QAccessible::queryAccessibleInterface(list);
                for (int i = 0; node && i < node->childCount(); ++i) {
                    QAccessibleInterface *child = node->child(i);
                    if (!child || !child->text(QAccessible::Name).startsWith(QLatin1String("New Session in ")))
                        continue;
                    const QPoint at = list->viewport()->mapFromGlobal(child->rect().center());
                    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
                    QApplication::sendEvent(list->viewport(), &help);
                    markedTextTake(found, QStringLiteral("sidebar tooltip"), QToolTip::text());
                }
            }
        };
        if (!expectMarked("session, board, routine, server page",
                { "title", "folder", "agent", "prompt", "prose", "code", "tool", "call", "input", "result", "summary",
                    "asked", "permission", "approve", "server", "archived sessions in folder", "~/folder",
                    "New session in /home/u/folder", "board", "todo", "changed", "Archived \"archived", "routine",
                    "waits", "asks", "unchanged", "Removed: removed", "Added: added", "routinefile", "gate", "device",
                    "platform", "thisdevice", "schedule", "reason" },
                notificationAndTooltips))
            return;

        // The Remove confirmation of the paired device.
        {
            QPushButton *remove = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!remove && top->isVisible())
                    remove = top->findChild<QPushButton *>(QStringLiteral("pairing.remove.d2"));
            }
            QVERIFY(remove);
            remove->click();
            if (!expectMarked("the Remove confirmation", { "Remove device" }))
                return;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
                    box->reject();
                if (auto *box = top->findChild<QMessageBox *>(QStringLiteral("pairing.confirmRemove")))
                    box->reject();
            }
        }

        // The composer's slash suggestions for the session's commands.
        store.state(QStringLiteral("s1")).setDraftText(QStringLiteral("/"));
        if (!expectMarked("slash suggestions", { "command", "commanddoes" }))
            return;
        store.state(QStringLiteral("s1")).setDraftText(QString());

        // The waiting session: its title line's status.
        window->shell().select(QStringLiteral("s5"), QStringLiteral("live"));
        QTRY_VERIFY(window->shell().selectedKey() == (SessionKey { "live", "s5" }));
        if (!expectMarked("the waiting session", { "waiting", "Waiting for you: reason" }))
            return;

        // The session with runs: the composer's Last sent preview and the
        // subagent strip, unfolded.
        server.sendText(
            wire::encodeJson(ServerToApp { ServerToApp::Chat { QStringLiteral("s2"), markedTextRunsChat(), true } }));
        QVERIFY(TestSessionServer::waitFor([&] { return store.state(QStringLiteral("s2")).chat().size() == 7; }));
        window->shell().select(QStringLiteral("s2"), QStringLiteral("live"));
        QTRY_VERIFY(window->shell().selectedKey() == (SessionKey { "live", "s2" }));
        window->shell().subagents().unfold();
        // (The model's name gives way to the title in a strip this narrow;
        // the run panel's status line shows it.)
        if (!expectMarked("the session with runs, its Last sent and subagent strip",
                { "runs", "sent", "agenttype", "describe", "flow", "phase", "worker", "wftype", "cmd",
                    "sessionmodel" }))
            return;
        // Its earlier part, scrolled to: the ended script and its summary.
        {
            SubagentStripList *lines = nullptr;
            for (SubagentStripList *list : window->findChildren<SubagentStripList *>()) {
                if (list->isVisible() && !list->lines().isEmpty())
                    lines = list;
            }
            QVERIFY(lines);
            // Unfolded as a screen reader unfolds it.
            lines->scrollToLine(int(lines->lines().size()) - 1);
            const auto earlierButton = [lines]() -> QAccessibleInterface * {
                QAccessibleInterface *row = markedTextFindNamed(
                    QAccessible::queryAccessibleInterface(lines), QStringLiteral(" done earlier"));
                for (int i = 0; row && i < row->childCount(); ++i) {
                    QAccessibleInterface *part = row->child(i);
                    if (part && part->role() == QAccessible::Button && part->actionInterface())
                        return part;
                }
                return nullptr;
            };
            QTRY_VERIFY(earlierButton());
            earlierButton()->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_VERIFY(lines->lines().last().kind != StripLine::Kind::earlier);
            lines->scrollToLine(int(lines->lines().size()) - 1);
            if (!expectMarked("the subagent strip's earlier part", { "endedcmd", "scriptsummary" }))
                return;
        }

        // The run panel of the subagent, with its steps.
        window->shell().subagents().open(QStringLiteral("use-agent1"), QStringLiteral("s2"));
        if (!expectMarked("the subagent's run panel",
                { "agenttype", "describe", "runmodel", "runsummary", "instructions", "step", "relayed" }))
            return;
        // A workflow's agent, with the chat the server gives for it.
        window->shell().subagents().open(QStringLiteral("workflow:wf1:wa1"), QStringLiteral("s2"));
        if (!expectMarked("the workflow agent's panel", { "worker", "wftype", "wfsummary", "wfstep" }))
            return;
        // A background script, its output, and the alert of its stop.
        window->shell().subagents().open(QStringLiteral("script:bg1"), QStringLiteral("s2"));
        QTRY_VERIFY(window->findChild<ScriptOutputPanel *>() && window->findChild<ScriptOutputPanel *>()->isVisible());
        {
            ScriptOutputChunk chunk;
            chunk.id = QStringLiteral("s2");
            chunk.taskId = QStringLiteral("bg1");
            chunk.text = markedTextSample("output") + u'\n';
            chunk.reset = true;
            chunk.available = true;
            QTRY_VERIFY(!store.watchedScripts.isEmpty());
            server.sendText(wire::encodeJson(ServerToApp { ServerToApp::ScriptOutput { chunk } }));
        }
        if (!expectMarked("the script's panel", { "cmd", "output" }))
            return;
        {
            auto *panel = window->findChild<ScriptOutputPanel *>();
            QAbstractButton *stop
                = panel->findChild<RunPanelHeader *>()->findChild<QAbstractButton *>(QStringLiteral("runPanel.stop"));
            QVERIFY(stop && stop->isEnabled());
            stop->click();
            if (!expectMarked("the script's stop alert", { "Stop script \"background" }))
                return;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                for (QMessageBox *box : top->findChildren<QMessageBox *>()) {
                    if (box->isVisible())
                        box->reject();
                }
                if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
                    box->reject();
            }
        }
        window->shell().subagents().close();

        // The session whose turn failed: the composer says why, and its
        // folder is gone.
        window->shell().select(QStringLiteral("s3"), QStringLiteral("live"));
        QTRY_VERIFY(window->shell().selectedKey() == (SessionKey { "live", "s3" }));
        if (!expectMarked("the failed session's composer", { "failedtitle", "Session failed: failure", "gone" }))
            return;

        // New Session: a folder's page with its past sessions, defaults and
        // agents, and the agent picker open.
        window->shell().setShowsNewSession(true);
        NewSessionSheet *sheet = nullptr;
        QTRY_VERIFY([&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && !sheet)
                    sheet = top->findChild<NewSessionSheet *>();
            }
            return sheet != nullptr;
        }());
        if (!expectMarked("New Session's recent folders", { "picked" }))
            return;
        window->shell().setNewSessionFolder(FolderEntry { pickedFolder, markedTextSample("picked"), true });
        window->shell().setNewSessionAgent(markedTextSample("agentname"));
        if (!expectMarked(
                "New Session's folder page", { "picked", "pastsession", "foldermodel", "agentname", "agentdoes" }))
            return;
        {
            QTRY_VERIFY(sheet->folderPage() && sheet->folderPage()->pickers());
            AgentPicker *picker = sheet->folderPage()->pickers()->agentPicker();
            QVERIFY(picker);
            QTest::mouseClick(picker->button(), Qt::LeftButton);
            QTRY_VERIFY(picker->popup() && picker->popup()->isVisible());
            if (!expectMarked("the agent picker", { "agentname", "agentdoes", "plugin" }))
                return;
            picker->popup()->close();
        }
        window->shell().setShowsNewSession(false);

        // The compact sheet of a session.
        window->shell().openCompactSheet(QStringLiteral("s1"), CompactAction::copy, QString());
        if (!expectMarked("the compact sheet", {}))
            return;
        window->shell().closeCompactSheet();
        // The keyboard shortcuts.
        window->shell().setShowsShortcuts(true);
        if (!expectMarked("the shortcuts", {}))
            return;
        window->shell().setShowsShortcuts(false);

        // Quick open, which lists the sessions.
        window->shell().setShowsQuickOpen(true);
        if (!expectMarked("quick open", { "title", "runs" }))
            return;
        window->shell().setShowsQuickOpen(false);

        // Every section of the settings.
        settings.hide();
        for (const SettingsSection section : allSettingsSections()) {
            SettingsPageView page(controller.hub(), controller.clock(), SettingsPage::section(section), std::nullopt);
            page.resize(600, 700);
            page.show();
            if (!expectMarked(qPrintable(QStringLiteral("settings: ") + settingsSectionRawValue(section)), {}))
                return;
        }
    }
};

HALVERY_TEST(ServerTextMarksTest);
#include "tst_servertextmarks.moc"
