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

#include "HostileServerApp.h"
#include "store/StoreSamples.h"
#include "store/app/AppStore.h"
#include "store/app/RoutineKey.h"
#include "store/app/SessionActions.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/CompactSheetModel.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/SettingsPage.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "support/TestMain.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/find/FindBar.h"
#include "ui/newsession/AgentPicker.h"
#include "ui/newsession/LaunchPickerButton.h"
#include "ui/newsession/LaunchPickers.h"
#include "ui/newsession/NewSessionDetail.h"
#include "ui/newsession/NewSessionSheet.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/sidebar/SidebarListView.h"
#include "ui/subagents/RunPanelHeader.h"
#include "ui/subagents/ScriptOutputPanel.h"
#include "ui/subagents/SubagentStripList.h"
#include "ui/tools/ExpandAllCommand.h"
#include "ui/usage/ContextRing.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QHelpEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>

using namespace halvery;
using namespace halvery::test;

class ServerTextMarksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noScreenShowsServerTextRaw()
    {
        HostileServerApp app;
        if (!app.start())
            return;
        AppStore &store = app.store();
        MainWindow *window = app.window;
        const SessionInfo &info = app.info;
        const QString &pickedFolder = app.pickedFolder;

        // Its diff, opened with a click on the file's row, once the row
        // stands where it stays (the same place on two turns of the loop).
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
                        const bool settled = boardList == list && fileRow == row->rect();
                        boardList = list;
                        fileRow = row->rect();
                        return settled;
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
        routine.name = hostileText("routine");
        routine.folder = info.cwd;
        routine.path = info.cwd + QStringLiteral("/routine.md");
        routine.scheduleText = hostileText("schedule");
        routine.script = hostileText("gatecommand");
        app.server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Routines { { routine } } }));
        QVERIFY(TestSessionServer::waitFor([&] { return !store.routines().isEmpty(); }));
        MainWindow *routineWindow = app.windows->openWindow(std::nullopt, false);
        routineWindow->shell().selectRoutine(RoutineKey { QStringLiteral("live"), QStringLiteral("r1") });
        routineWindow->resize(1000, 700);
        routineWindow->show();

        // A wait the server finds due while the app is in the background:
        // the desktop shows it; once withdrawn, its server tells what it showed.
        app.f.appActive = false;
        WaitingDue due;
        due.id = QStringLiteral("s1");
        due.waitingSince = 1500;
        due.title = hostileText("waits");
        due.body = hostileText("asks");
        app.server.sendText(wire::encodeJson(ServerToApp { ServerToApp::WaitingDue { due } }));
        QVERIFY(TestSessionServer::waitFor([&] { return app.notifications.displayed() == 1; }));
        // The desktop's answer with the notification's id comes after it is shown.
        QStringList delivered;
        QVERIFY(TestSessionServer::waitFor([&] {
            delivered.clear();
            for (const DeliveredWaitNotification &d : QCoro::waitFor(app.center->deliveredWaits()))
                delivered << d.identifier;
            return delivered.size() == 1;
        }));
        app.center->removeDelivered(delivered);
        QVERIFY(TestSessionServer::waitFor([&] { return app.notifications.history().size() == 1; }));
        const QVariantMap shownNotification = app.notifications.history().first();
        app.f.appActive = true;

        // Every detail of the chat open: the tool call's input and result.
        ExpandAll::perform(ExpandAllCommand::toolRuns, &store.state(QStringLiteral("s1")), std::nullopt);
        ExpandAll::perform(ExpandAllCommand::chatDetails, &store.state(QStringLiteral("s1")), std::nullopt);

        // The confirmation that deletes the folder's archived sessions.
        window->shell().setDeleteArchivedScope(DeleteArchivedScope::folder(info.cwd));
        // The server's page, in a window of its own, with its paired devices.
        QVERIFY(ShellViewFactories::shared().serverPage);
        ShellViewFactories::shared().serverPage(window, QStringLiteral("live"));

        // Settings › Notifications, which lists the sessions' folders to mute.
        SettingsPageView settings(app.controller->hub(), app.controller->clock(),
            SettingsPage::section(SettingsSection::notifications), std::nullopt);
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
        if (!app.expectMarked("session, board, routine, server page",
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
            if (!app.expectMarked("the Remove confirmation", { "Remove device" }))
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
        if (!app.expectMarked("slash suggestions", { "command", "commanddoes" }))
            return;
        store.state(QStringLiteral("s1")).setDraftText(QString());

        // The waiting session: its title line's status.
        window->shell().select(QStringLiteral("s5"), QStringLiteral("live"));
        QTRY_VERIFY(window->shell().selectedKey() == (SessionKey { "live", "s5" }));
        if (!app.expectMarked("the waiting session", { "waiting", "Waiting for you: reason" }))
            return;

        // The session with runs: the composer's Last sent preview and the
        // subagent strip, unfolded.
        app.server.sendText(
            wire::encodeJson(ServerToApp { ServerToApp::Chat { QStringLiteral("s2"), markedTextRunsChat(), true } }));
        QVERIFY(TestSessionServer::waitFor([&] { return store.state(QStringLiteral("s2")).chat().size() == 7; }));
        window->shell().select(QStringLiteral("s2"), QStringLiteral("live"));
        QTRY_VERIFY(window->shell().selectedKey() == (SessionKey { "live", "s2" }));
        window->shell().subagents().unfold();
        // (The model's name gives way to the title in a strip this narrow;
        // the run panel's status line shows it.)
        if (!app.expectMarked("the session with runs, its Last sent and subagent strip",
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
            if (!app.expectMarked("the subagent strip's earlier part", { "endedcmd", "scriptsummary" }))
                return;
        }

        // The run panel of the subagent, with its steps.
        window->shell().subagents().open(QStringLiteral("use-agent1"), QStringLiteral("s2"));
        if (!app.expectMarked("the subagent's run panel",
                { "agenttype", "describe", "runmodel", "runsummary", "instructions", "step", "relayed" }))
            return;
        // A workflow's agent, with the chat the server gives for it.
        window->shell().subagents().open(QStringLiteral("workflow:wf1:wa1"), QStringLiteral("s2"));
        if (!app.expectMarked("the workflow agent's panel", { "worker", "wftype", "wfsummary", "wfstep" }))
            return;
        // A background script, its output, and the alert of its stop.
        window->shell().subagents().open(QStringLiteral("script:bg1"), QStringLiteral("s2"));
        QTRY_VERIFY(window->findChild<ScriptOutputPanel *>() && window->findChild<ScriptOutputPanel *>()->isVisible());
        {
            ScriptOutputChunk chunk;
            chunk.id = QStringLiteral("s2");
            chunk.taskId = QStringLiteral("bg1");
            chunk.text = hostileText("output") + u'\n';
            chunk.reset = true;
            chunk.available = true;
            QTRY_VERIFY(!store.watchedScripts.isEmpty());
            app.server.sendText(wire::encodeJson(ServerToApp { ServerToApp::ScriptOutput { chunk } }));
        }
        if (!app.expectMarked("the script's panel", { "cmd", "output" }))
            return;
        {
            auto *panel = window->findChild<ScriptOutputPanel *>();
            QAbstractButton *stop
                = panel->findChild<RunPanelHeader *>()->findChild<QAbstractButton *>(QStringLiteral("runPanel.stop"));
            QVERIFY(stop && stop->isEnabled());
            stop->click();
            if (!app.expectMarked("the script's stop alert", { "Stop script \"background" }))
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
        if (!app.expectMarked("the failed session's composer", { "failedtitle", "Session failed: failure", "gone" }))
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
        if (!app.expectMarked("New Session's recent folders", { "picked" }))
            return;
        window->shell().setNewSessionFolder(FolderEntry { pickedFolder, hostileText("picked"), true });
        window->shell().setNewSessionAgent(hostileText("agentname"));
        if (!app.expectMarked(
                "New Session's folder page", { "picked", "pastsession", "foldermodel", "agentname", "agentdoes" }))
            return;
        {
            QTRY_VERIFY(sheet->folderPage() && sheet->folderPage()->pickers());
            AgentPicker *picker = sheet->folderPage()->pickers()->agentPicker();
            QVERIFY(picker);
            QTest::mouseClick(picker->button(), Qt::LeftButton);
            QTRY_VERIFY(picker->popup() && picker->popup()->isVisible());
            if (!app.expectMarked("the agent picker", { "agentname", "agentdoes", "plugin" }))
                return;
            picker->popup()->close();
        }
        window->shell().setShowsNewSession(false);

        // The compact sheet of a session.
        window->shell().openCompactSheet(QStringLiteral("s1"), CompactAction::copy, QString());
        if (!app.expectMarked("the compact sheet", {}))
            return;
        window->shell().closeCompactSheet();
        // The keyboard shortcuts.
        window->shell().setShowsShortcuts(true);
        if (!app.expectMarked("the shortcuts", {}))
            return;
        window->shell().setShowsShortcuts(false);

        // Quick open, which lists the sessions.
        window->shell().setShowsQuickOpen(true);
        if (!app.expectMarked("quick open", { "title", "runs" }))
            return;
        window->shell().setShowsQuickOpen(false);

        // Every section of the settings.
        settings.hide();
        for (const SettingsSection section : allSettingsSections()) {
            SettingsPageView page(
                app.controller->hub(), app.controller->clock(), SettingsPage::section(section), std::nullopt);
            page.resize(600, 700);
            page.show();
            if (!app.expectMarked(qPrintable(QStringLiteral("settings: ") + settingsSectionRawValue(section)), {}))
                return;
        }
    }

    // The chat's other rows (notices of every form, a hidden item in a tool
    // run, a prompt's files, a relayed message), the session's summary, its
    // draft, an error, the board's every kind of block with its extras and
    // command runs, the numbers the server sends, the sidebar's conversation
    // search, the find bar and the rename field.
    void noRowShowsServerTextRaw()
    {
        HostileServerApp app;
        if (!app.start())
            return;
        AppStore &store = app.store();
        const double at = 1'700'000'010'000.0;
        // Hidden items get rows; a window tall enough for every row at once.
        AppPreferences::shared()->setNerdMode(true);
        const auto nerd = qScopeGuard([] { AppPreferences::shared()->setNerdMode(false); });
        app.window->resize(1400, 2400);

        QList<ChatItem> rows;
        const auto notice = [&](const char *id, const QString &text) -> ChatItem & {
            rows << item(QString::fromLatin1(id), ChatItemKind::notice, at + rows.size());
            rows.last().text = text;
            return rows.last();
        };
        notice("n1", hostileText("noticeline"));
        notice("n2", hostileText("noticetitle") + QStringLiteral(":\n") + hostileText("noticebody"));
        notice("n3", hostileText("noticefirst") + u'\n' + hostileText("noticesecond"));
        notice("n4", hostileText("errornotice")).level = ChatNoticeLevel::error;
        notice("n5",
            QStringLiteral("Base directory for this skill: /skills/") + hostileText("skill") + QStringLiteral("\n\n")
                + hostileText("skillbody"));
        notice("n6", hostileText("fulltext") + u'\n' + hostileText("fullmore")).showsFullText = true;
        notice("n7", hostileText("relayedmain")).sender = hostileText("mainsender");
        ChatItem files = person(QStringLiteral("f1"));
        files.at = at + rows.size();
        files.text = hostileText("withfiles");
        files.files = QList<ChatFile> { ChatFile { QStringLiteral("file1"), hostileText("attached"), 1200 } };
        rows << files;
        // A tool run with a hidden attachment between its calls.
        for (const char *id : { "t3", "t4" }) {
            ChatItem tool = item(QString::fromLatin1(id), ChatItemKind::tool, at + rows.size());
            ToolCall call;
            call.useId = QStringLiteral("use-") + QString::fromLatin1(id);
            call.name = QStringLiteral("Read");
            call.input = markedTextJson(QJsonObject {
                { QStringLiteral("file_path"), QString(QStringLiteral("/home/u/") + hostileText("readpath")) } });
            tool.text = QStringLiteral("Read: /home/u/") + hostileText("readpath");
            call.result = hostileText("readresult");
            call.resultAt = tool.at + 10;
            call.resultPath = QStringLiteral("/tmp/") + hostileText("resultpath");
            tool.tool = call;
            rows << tool;
            if (rows.size() == 9) {
                ChatItem hidden = item(QStringLiteral("h1"), ChatItemKind::notice, at + rows.size());
                hidden.hidden = ChatHiddenKind::attachment;
                hidden.attachmentType = QString(QStringLiteral("type_") + hostileText("attachtype"));
                hidden.text = hostileText("attachment");
                rows << hidden;
            }
        }
        app.send(wire::encodeJson(ServerToApp { ServerToApp::Chat { QStringLiteral("s1"), rows, false } }));
        QVERIFY(TestSessionServer::waitFor([&] { return store.state(QStringLiteral("s1")).chat().size() >= 14; }));
        ExpandAll::perform(ExpandAllCommand::toolRuns, &store.state(QStringLiteral("s1")), std::nullopt);
        ExpandAll::perform(ExpandAllCommand::chatDetails, &store.state(QStringLiteral("s1")), std::nullopt);
        // (A file chip cuts its name in the middle, and the hidden item shows
        // its title alone: neither shows whole, and neither may show raw.)
        if (!app.expectMarked("the chat's notices, files and hidden items",
                { "noticeline", "noticetitle", "noticebody", "noticefirst", "errornotice", "skill", "skillbody",
                    "fulltext", "relayedmain", "withfiles", "readpath", "readresult", "attachtype" }))
            return;

        // The session's summary as the server updates it: a preview, the
        // permission it waits on, its routine and progress.
        {
            SessionInfo updated = app.info;
            updated.preview = hostileText("preview");
            updated.progress = hostileText("progressline");
            updated.permission = PendingPermissionInfo { QStringLiteral("q1"), hostileText("pendingtool"),
                hostileText("pendingtitle") };
            updated.waitingReason = hostileText("waitreason");
            updated.attention = SessionAttention::permission;
            updated.waitingSince = 1'700'000'000'000.0;
            updated.routine = RoutineSession { QStringLiteral("r9"), hostileText("routinename") };
            updated.sessionRef = hostileText("sessionref");
            updated.context = ContextUsage { 12'000, 200'000, 6 };
            updated.costUsd = 0.5;
            app.send(wire::encodeJson(ServerToApp { ServerToApp::Session { updated } }));
            QVERIFY(TestSessionServer::waitFor([&] {
                return store.state(QStringLiteral("s1")).info() && store.state(QStringLiteral("s1")).info()->preview;
            }));
        }
        if (!app.expectMarked("the session's summary", { "preview", "routinename" }))
            return;

        // The server's copy of the draft, with a file, and an error it reports.
        // (The draft's text goes into the composer's editor, which holds the
        // exact text the user goes on typing into.)
        {
            ServerToApp::Draft draft;
            draft.id = QStringLiteral("s1");
            draft.text = QStringLiteral("a draft");
            draft.updatedAt = 1'700'000'020'000.0;
            draft.files = { ChatFile { QStringLiteral("df1"), hostileText("draftfile"), 300 } };
            app.send(wire::encodeJson(ServerToApp { draft }));
            app.send(wire::encodeJson(ServerToApp { ServerToApp::Error { hostileText("servererror"), std::nullopt } }));
        }
        if (!app.expectMarked("the draft and an error", { "draftfile", "servererror" }))
            return;
    }

    // The find bar, the rename field, the sidebar's context menus, the usage
    // popover and the confirmations: what each shows of the server's text is
    // marked.
    void noSheetShowsServerTextRaw()
    {
        HostileServerApp app;
        if (!app.start())
            return;
        AppStore &store = app.store();
        MainWindow *window = app.window;
        ShellState &shell = window->shell();

        // The find bar, searching the chat.
        shell.find().open();
        if (auto *bar = window->findChild<FindBar *>()) {
            QTRY_VERIFY(bar->isVisible());
            QTest::keyClicks(bar->field(), QStringLiteral("ma"));
        }
        if (!app.expectMarked("the find bar", { "prose" }))
            return;
        shell.find().close();

        // A session's context menu and its folder's, as a right click opens
        // them on the sidebar (each runs its own loop while it is up).
        auto *list = window->findChild<SidebarListView *>();
        QVERIFY(list);
        const auto menuAt = [&](const QString &nameStart, const char *phase, const QList<const char *> &words) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(list);
            QRect rect;
            for (int i = 0; node && i < node->childCount(); ++i) {
                if (node->child(i)->text(QAccessible::Name).startsWith(nameStart))
                    rect = node->child(i)->rect();
            }
            QVERIFY2(!rect.isEmpty(), phase);
            bool opened = false;
            QTimer::singleShot(0, list, [&] {
                QWidget *menu = QApplication::activePopupWidget();
                opened = menu != nullptr;
                app.expectMarked(phase, words);
                if (menu)
                    menu->close();
            });
            const QPoint at = list->viewport()->mapFromGlobal(rect.center());
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &event);
            QVERIFY2(opened, phase);
        };
        menuAt(hostileShown("title"), "a session's menu", { "folder" });
        if (QTest::currentTestFailed())
            return;
        menuAt(hostileShown("folder"), "a folder's menu", { "folder" });
        if (QTest::currentTestFailed())
            return;

        // The session renamed in place.
        // (An editor, it holds the title as a rename would send it: without
        // the characters that read otherwise than they are.)
        QVERIFY(SessionActions::renameSelectedSession(store, shell));
        QCOMPARE(shell.renameText(), QStringLiteral("titleexe.title make"));
        if (!app.expectMarked("the rename field", {}))
            return;
        shell.cancelRenaming(&store);

        // The usage popover of the composer's context ring.
        {
            ContextRing *ring = nullptr;
            for (ContextRing *r : window->findChildren<ContextRing *>()) {
                if (r->isVisible())
                    ring = r;
            }
            QVERIFY(ring);
            QTest::mouseClick(ring, Qt::LeftButton);
            if (!app.expectMarked("the usage popover", {}))
                return;
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }

        // The confirmations that name sessions: removing them, and a start
        // that bypasses permissions; then choosing sessions in the sidebar.
        shell.setRemoveCandidates({ *store.state(QStringLiteral("s1")).info() });
        if (!app.expectMarked("the remove confirmation", { "title" }))
            return;
        shell.setRemoveCandidates({});
        shell.setBypassCandidate(*store.state(QStringLiteral("s1")).info());
        if (!app.expectMarked("the bypass confirmation", {}))
            return;
        shell.setBypassCandidate(std::nullopt);
        shell.setIsSelectingSessions(true);
        if (!app.expectMarked("choosing sessions", { "title", "folder" }))
            return;
        shell.setIsSelectingSessions(false);

        // The session's MCP servers and hooks, as the server lists them.
        store.openMCPServers(QStringLiteral("s1"));
        {
            McpServerInfo mcp;
            mcp.name = hostileText("mcpserver");
            mcp.status = McpServerState::failed;
            mcp.error = hostileText("mcperror");
            mcp.toolCount = 3;
            mcp.scope = hostileText("mcpscope");
            app.send(wire::encodeJson(ServerToApp { ServerToApp::McpServers { QStringLiteral("s1"), { mcp }, {} } }));
        }
        if (!app.expectMarked("the MCP servers sheet", { "mcpserver", "mcperror", "mcpscope" }))
            return;
        store.state(QStringLiteral("s1")).setMcp({});
        store.openHooks(QStringLiteral("s1"));
        {
            HooksListingHook hook;
            hook.matcher = hostileText("matcher");
            hook.source = QStringLiteral("project");
            hook.sourceLabel = hostileText("hooksource");
            hook.type = QStringLiteral("command");
            hook.displayText = hostileText("hookdisplay");
            hook.commandText = hostileText("hookcommand");
            hook.contentLabel = QStringLiteral("Command");
            hook.statusMessage = hostileText("hookstatus");
            HooksListing listing;
            listing.events = { HooksListingEvent { hostileText("hookevent"), hostileText("hooksummary"), { hook } } };
            listing.safeMode = HooksListingMode { hostileText("exithint") };
            app.send(wire::encodeJson(ServerToApp { ServerToApp::HooksListing { QStringLiteral("s1"), listing } }));
        }
        if (!app.expectMarked("the hooks sheet", { "hookevent", "matcher", "hookdisplay" }))
            return;
        // The hook opened: its command and status.
        {
            QAbstractButton *row = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                for (QAbstractButton *button : top->findChildren<QAbstractButton *>()) {
                    if (button->isVisible() && button->objectName().startsWith(QLatin1String("hooks.row.")))
                        row = button;
                }
            }
            QVERIFY(row);
            row->click();
        }
        if (!app.expectMarked("the hook's details", { "hookcommand", "hookstatus" }))
            return;
    }
};

HALVERY_TEST(ServerTextMarksTest);
#include "tst_servertextmarks.moc"
