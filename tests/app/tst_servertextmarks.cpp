// Server text on the screens of a session, as the assembled app shows it
// against the loopback test server: each string the server sends (the
// server's name, title, folder, agent, prose and code, prompt, tool names,
// inputs, results and the run's summary, the permission asked) holds
// direction controls and zero-width characters. No widget text, tooltip,
// window title or accessible text of any window (the chat's painted rows
// through their accessible interfaces, the server's page, the confirmation
// that deletes a folder's archived sessions, the muted folders of the
// notification settings, the sidebar's tooltip for the folder, the board
// with its blocks, to-dos and changed files, the diff of a changed file
// opened with a click, the archive notice, a routine's
// screen in a second window) nor the desktop notification of a wait holds
// one of them raw, and each surface shows its text, marked.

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
#include "store/shell/window/SettingsPage.h"
#include "support/TestMain.h"
#include "support/TestNotificationServer.h"
#include "support/TestSessionServer.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SessionDetail.h"
#include "ui/shell/SessionScreen.h"
#include "ui/shell/ShellFixture.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/sidebar/SidebarListView.h"
#include "ui/tools/ExpandAllCommand.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtGui/QAccessible>
#include <QtGui/QHelpEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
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
        if (auto *line = qobject_cast<QLineEdit *>(w))
            markedTextTake(found, name + QStringLiteral(" text"), line->text());
        markedTextTake(found, name + QStringLiteral(" tooltip"), w->toolTip());
        markedTextTake(found, name + QStringLiteral(" accessible name"), w->accessibleName());
        markedTextTake(found, name + QStringLiteral(" accessible description"), w->accessibleDescription());
        if (w->isWindow())
            markedTextTake(found, name + QStringLiteral(" window title"), w->windowTitle());
    }
    markedTextWalkAccessible(found, QAccessible::queryAccessibleInterface(window), 0);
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
            "POST", "/api/sessions/s1/archive", TestSessionServer::Reply::json(QJsonObject { { "ok", true } }));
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

        ServerHello hello;
        hello.serverVersion = QStringLiteral("1.0.0");
        hello.sdkVersion = QStringLiteral("1.0.0");
        hello.hostName = markedTextSample("server");
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Hello { hello } }));
        SessionInfo info = sampleInfo(QStringLiteral("s1"));
        info.title = markedTextSample("title");
        info.cwd = QStringLiteral("/home/u/") + markedTextSample("folder");
        info.agent = markedTextSample("agent");
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Sessions { { info } } }));
        AppStore &store = f.store();
        QVERIFY(TestSessionServer::waitFor([&] { return store.sessionIDs().size() == 1; }));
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
            call.input = QString::fromUtf8(
                QJsonDocument(QJsonObject { { QStringLiteral("command"), markedTextSample("input") } })
                    .toJson(QJsonDocument::Compact));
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
        request.input = QString::fromUtf8(
            QJsonDocument(QJsonObject { { QStringLiteral("command"), markedTextSample("approve") } })
                .toJson(QJsonDocument::Compact));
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

        // The notice of the archived session, with its undo.
        QCOMPARE(QCoro::waitFor(store.archiveSessions({ QStringLiteral("s1") })), QStringList { QStringLiteral("s1") });

        // A routine, on its screen in a second window.
        RoutineInfo routine;
        routine.id = QStringLiteral("r1");
        routine.name = markedTextSample("routine");
        routine.folder = info.cwd;
        routine.path = info.cwd + QStringLiteral("/routine.md");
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
        // The server's page, in a window of its own.
        QVERIFY(ShellViewFactories::shared().serverPage);
        ShellViewFactories::shared().serverPage(window, QStringLiteral("live"));

        // Settings › Notifications, which lists the sessions' folders to mute.
        SettingsPageView settings(
            controller.hub(), controller.clock(), SettingsPage::section(SettingsSection::notifications), std::nullopt);
        settings.resize(600, 700);
        settings.show();

        const char *surfaces[] = { "title", "folder", "agent", "prompt", "prose", "code", "tool", "call", "input",
            "result", "summary", "asked", "permission", "approve", "server", "archived sessions in folder", "~/folder",
            "New session in /home/u/folder", "board", "todo", "changed", "Archived \"title", "routine", "waits", "asks",
            "unchanged", "Removed: removed", "Added: added" };
        QStringList missing;
        MarkedTextFound found;
        const bool shown = QTest::qWaitFor(
            [&] {
                QApplication::processEvents();
                found = {};
                markedTextTake(found, QStringLiteral("notification title"),
                    shownNotification.value(QStringLiteral("summary")).toString());
                markedTextTake(found, QStringLiteral("notification body"),
                    shownNotification.value(QStringLiteral("body")).toString());
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (top->isVisible())
                        markedTextWalk(found, top);
                }
                // The sidebar's tooltips, asked for where its new-session
                // button for the session's folder lies.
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
                const QString all = found.texts.join(u'\n');
                missing.clear();
                for (const char *word : surfaces) {
                    if (!all.contains(markedTextShown(word)))
                        missing << QString::fromLatin1(word);
                }
                return missing.isEmpty() || !found.raw.isEmpty();
            },
            kEventuallyMs);
        QVERIFY2(found.raw.isEmpty(), qPrintable(found.raw.join(u'\n')));
        if (!shown) {
            for (const QString &text : std::as_const(found.texts))
                qWarning().noquote() << "TEXT:" << QString(text).replace(u'\n', u'|');
        }
        QVERIFY2(shown, qPrintable(QStringLiteral("not shown: ") + missing.join(QStringLiteral(", "))));
    }
};

HALVERY_TEST(ServerTextMarksTest);
#include "tst_servertextmarks.moc"
