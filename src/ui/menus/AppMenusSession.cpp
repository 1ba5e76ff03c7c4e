// The "Session" menu and the menu bar of a window.

#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/board/BoardActionCommand.h"
#include "store/board/BoardSnapshotCommand.h"
#include "store/composer/CompactRules.h"
#include "store/composer/CompactRuns.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/hub/ServerLights.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/shell/window/CompactSheetModel.h"
#include "store/shell/window/PicksTrayModel.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/sidebar/FolderEditor.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarStepping.h"
#include "ui/chat/rows/ChatRowReveal.h"
#include "ui/keys/Shortcuts.h"
#include "ui/menus/AppMenus.h"
#include "ui/tools/ExpandAllCommand.h"
#include "wire/messages/AppToServer.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace halvery {

namespace A = SessionActions;

// Registers the session actions by name through add; placing them in menus is left to makeMenuBar,
// which looks up the same strings, so a renamed action must be renamed there too. The helper
// lambdas are local, while the actions outlive this call, so they are captured by value. Each one
// looks up the window, store and session when it is called, never while the actions are being
// built.
void AppMenus::buildSession()
{
    // "window and store": nothing without either.
    auto ws = [this](auto fn) {
        // The wrapper finds the window before the store and calls fn only when both exist, so
        // functions passed to ws can take references and need no null checks of their own. They
        // must still handle a window with no selected session.
        return [this, fn] {
            ShellState *w = window();
            AppStore *s = w ? store() : nullptr;
            if (w && s)
                fn(*s, *w);
        };
    };
    // A value here implies that both store() and window() were non-null at that moment. Several
    // enabled rules below rely on this and dereference store() straight after testing the session.
    auto selected = [this]() -> std::optional<SessionInfo> {
        AppStore *s = store();
        ShellState *w = window();
        return s && w ? A::selectedSession(*s, *w) : std::nullopt;
    };
    // Having no store counts as not writable, so the rules built on this also turn off when there
    // is no server to act on.
    auto writable = [this] { return store() && !store()->isReadOnly(); };
    // Combines the two facts into one set of flags and is worked out again on each call. The
    // enabled rules below each read a single field, such as canDelete or canArchive, so the
    // conditions for those commands stay together in A::menuState.
    auto state = [this, writable, selected] { return A::menuState(writable(), selected()); };

    addShortcut(add(QStringLiteral("session.quickOpen"), QStringLiteral("Quick Open…"),
                    [this] {
                        if (ShellState *w = window())
                            w->toggleQuickOpen();
                    }),
        int(AppShortcut::quickOpen));
    addShortcut(add(QStringLiteral("session.rename"), QStringLiteral("Rename Session"),
                    ws([](AppStore &s, ShellState &w) { A::renameSelectedSession(s, w); })),
        int(AppShortcut::renameSession));
    addShortcut(add(QStringLiteral("session.generateName"), QStringLiteral("Generate Name"),
                    ws([](AppStore &s, ShellState &w) { A::generateSelectedSessionName(s, w); })),
        int(AppShortcut::generateName));
    addShortcut(add(QStringLiteral("session.copyRef"), QStringLiteral("Copy Session Ref"),
                    ws([this](AppStore &s, ShellState &w) {
                        // A session without a reference leaves the clipboard as it was.
                        if (const std::optional<QString> ref = A::selectedSessionRef(s, w); ref && m_services.copyText)
                            m_services.copyText(*ref);
                    })),
        int(AppShortcut::copySessionRef));

    // Both items made here open the compact sheet and differ only in the CompactAction passed
    // along. They have no enabled rule, so the conditions are tested when the action runs.
    auto compactItem = [this, ws](const QString &name, const QString &title, CompactAction action, AppShortcut key) {
        addShortcut(add(name, title, ws([action](AppStore &s, ShellState &w) {
            const std::optional<SessionInfo> session = A::selectedSession(s, w);
            // Stops without a session, on a read-only store, for a session with nothing to compact
            // yet, or while the same action already runs for it. The turn test needs both halves:
            // noTurnYet true with no lastReplyAt stops here, but noTurnYet true with a lastReplyAt
            // goes on, and an unset noTurnYet counts as false. A run of the other CompactAction is
            // not what isRunning is asked about.
            if (!session || s.isReadOnly() || (session->noTurnYet.value_or(false) && !session->lastReplyAt)
                || CompactRuns::of(s).isRunning(session->id, action))
                return;
            w.openCompactSheet(session->id, action, QString());
        })),
            int(key));
    };
    // The compact button's action: it checks the compaction rules itself.
    addShortcut(add(QStringLiteral("session.compactConversation"), QStringLiteral("Compact conversation"),
                    ws([](AppStore &s, ShellState &w) {
                        if (const std::optional<SessionInfo> session = A::selectedSession(s, w))
                            CompactButtonAction::compact(session->id, s);
                    })),
        int(AppShortcut::compactConversation));
    compactItem(QStringLiteral("session.copyCompactSummary"), QStringLiteral("Copy compact summary"),
        CompactAction::copy, AppShortcut::copyCompactSummary);
    compactItem(QStringLiteral("session.continueInNewSession"), QStringLiteral("Continue in a new session"),
        CompactAction::continueInNewSession, AppShortcut::continueInNewSession);

    // Steps by -1 or 1 through the sidebar. This does not use ws because the step is taken over
    // the connections of the whole hub rather than within the store of the selected server.
    auto stepItem = [this](const QString &name, const QString &title, int step, AppShortcut key) {
        addShortcut(add(name, title,
                        [this, step] {
                            ShellState *w = window();
                            // isBuilt is tested before hub() is used, since a shortcut can fire
                            // this action at any time, including before the controller has been
                            // built.
                            if (!w || !m_controller.isBuilt())
                                return;
                            ServerHub &hub = m_controller.hub();
                            const std::optional<SessionKey> next = SidebarStepping::stepSidebarSelection(
                                hub.connections(), *w, step, hub.sidebarFolds().keys(), true);
                            // No key means there was nothing to step to, and the focus is then
                            // left where it is.
                            if (!next)
                                return;
                            // The key names a server as well as a session, and the composer is
                            // focused through that server's store. Using store() from before the
                            // step could address the wrong server when the step crosses from one
                            // to another.
                            if (ServerConnection *c = m_controller.connection(next->server))
                                A::focusComposer(next->session, c->store());
                        }),
            int(key));
    };
    stepItem(QStringLiteral("session.previous"), QStringLiteral("Previous Session"), -1, AppShortcut::previousSession);
    stepItem(QStringLiteral("session.next"), QStringLiteral("Next Session"), 1, AppShortcut::nextSession);
    // The same two steps again as separate actions, each bound to a shortcut of its own. The
    // titles spell out the keys, which tells the entries apart from the plain pair in the same
    // submenu.
    stepItem(QStringLiteral("session.previousBracket"), QStringLiteral("Previous Session (Ctrl+Shift+[)"), -1,
        AppShortcut::previousSessionBracket);
    stepItem(QStringLiteral("session.nextBracket"), QStringLiteral("Next Session (Ctrl+Shift+])"), 1,
        AppShortcut::nextSessionBracket);

    // Nine actions, session.number1 to session.number9. The ninth is titled as the last session
    // rather than by its number; which session a number stands for is decided by the A::
    // functions, and both the run function and the enabled rule pass n on unchanged.
    for (int n = 1; n <= 9; ++n) {
        QAction *a = add(QStringLiteral("session.number%1").arg(n),
            n == 9 ? QStringLiteral("Last Session") : QStringLiteral("Session %1").arg(n),
            ws([n](AppStore &s, ShellState &w) { A::selectNumbered(n, s, w); }), [this, n] {
                // Enabled only when the number leads to a session among the live ones in this
                // window's sidebar. With three such sessions, for example, the rule is asked
                // afresh for each n, so the result follows the sidebar as sessions come and go.
                ShellState *w = window();
                AppStore *s = store();
                return w && s && A::numberedSessionID(n, A::liveSidebarSessionIDs(*s, *w));
            });
        // Qt's digit key codes are consecutive, so Key_0 + 3 is Key_3. The key is set directly on
        // the action, as these nine have no AppShortcut value to pass to addShortcut.
        a->setShortcut(QKeySequence(ShortcutCatalog::combination(Qt::Key_0 + n, ModCommand)));
    }

    addShortcut(add(
                    QStringLiteral("session.delete"), QStringLiteral("Delete Session…"),
                    [this] {
                        AppStore *s = store();
                        ShellState *w = window();
                        if (!s || !w)
                            return;
                        // The targets come from A::menuTargets and can be several sessions, not
                        // just the selected one. Nothing is deleted here: the list is handed to
                        // the window as candidates for removal, and an empty list is not passed
                        // on, so it cannot replace candidates already set.
                        const QList<SessionInfo> targets = A::menuTargets(A::BatchEntry::remove, *s, *w);
                        if (!targets.isEmpty())
                            w->setRemoveCandidates(targets);
                    },
                    [state] { return state().canDelete; }),
        int(AppShortcut::deleteSession));
    addShortcut(
        add(QStringLiteral("session.archive"), QStringLiteral("Archive Session"), ws([](AppStore &s, ShellState &w) {
            // Not const because the list is moved into archiveSessions. The empty test has to come
            // before that move, after which the list must not be read.
            QList<SessionInfo> targets = A::menuTargets(A::BatchEntry::archive, s, w);
            if (!targets.isEmpty())
                A::archiveSessions(std::move(targets), &s, &w);
        }),
            [state] { return state().canArchive; }),
        int(AppShortcut::archiveSession));
    add(
        QStringLiteral("session.unarchive"), QStringLiteral("Unarchive Session"),
        [this] {
            AppStore *s = store();
            ShellState *w = window();
            if (!s || !w)
                return;
            // unarchiveSessions takes bare ids, so they are collected from the targets first. An
            // empty result ends the action without a call.
            QStringList ids;
            for (const SessionInfo &t : A::menuTargets(A::BatchEntry::unarchive, *s, *w))
                ids.append(t.id);
            if (!ids.isEmpty())
                A::unarchiveSessions(ids, s);
        },
        [state] { return state().canUnarchive; });
    addShortcut(add(
                    QStringLiteral("session.interrupt"), QStringLiteral("Interrupt"),
                    [this, selected] {
                        AppStore *s = store();
                        // The session is resolved again when the action fires, and the read-only
                        // test is repeated here rather than left to the enabled rule, which may
                        // have been worked out earlier for another selection.
                        const std::optional<SessionInfo> session = selected();
                        if (s && session && !s->isReadOnly())
                            s->send(AppToServer { AppToServer::Interrupt { session->id } });
                    },
                    [state] { return state().canInterrupt; }),
        int(AppShortcut::interrupt));
    addShortcut(add(
                    QStringLiteral("session.sendToBackground"), QStringLiteral("Send to Background"),
                    [this, selected] {
                        AppStore *s = store();
                        const std::optional<SessionInfo> session = selected();
                        // Asks the store the same question as the enabled rule below, because a
                        // task may have ended between the menu opening and the click. The call
                        // names a session but no particular task.
                        if (s && session && s->canSendToBackground(session->id))
                            s->backgroundTask(session->id, std::nullopt);
                    },
                    [this, selected] {
                        const std::optional<SessionInfo> session = selected();
                        // store() needs no null test here: selected() gives a session only when
                        // there is a store, and the && keeps the call from being reached
                        // otherwise.
                        return session && store()->canSendToBackground(session->id);
                    }),
        int(AppShortcut::sendToBackground));
    addShortcut(add(
                    QStringLiteral("session.sendQueuedNow"), QStringLiteral("Send Queued Message Now"),
                    [this, selected] {
                        AppStore *s = store();
                        const std::optional<SessionInfo> session = selected();
                        if (s && session && !s->isReadOnly())
                            s->send(AppToServer { AppToServer::SendQueuedNow { session->id } });
                    },
                    [this, selected] {
                        const std::optional<SessionInfo> session = selected();
                        return session && store()->canSendQueuedNow(session->id);
                    }),
        int(AppShortcut::sendQueuedNow));
    // Expand or collapse all tool calls (and all chat details) of the selected session,
    // with the window's run panel when it shows a run of that session.
    struct ExpandTarget
    {
        // Null when there is no window, store or session; panelID is then unset as well. The
        // pointer refers to state obtained from the store, so an ExpandTarget is fetched for one
        // call and not kept.
        SessionState *state = nullptr;
        std::optional<QString> panelID;
    };
    auto expandTarget = [this, selected]() -> ExpandTarget {
        AppStore *s = store();
        ShellState *w = window();
        const std::optional<SessionInfo> session = selected();
        if (!s || !w || !session)
            return {};
        return { &s->state(session->id), ExpandAll::panelID(w->subagents(), session->id) };
    };
    // Both tuples deduce to the same type, with the name as a const char pointer, which is what
    // lets them share one braced list. The lambdas capture command by value, so each action keeps
    // its own command after the loop moves on.
    for (const auto &[command, name, key] :
        { std::tuple { ExpandAllCommand::toolRuns, "session.toggleToolCalls", AppShortcut::toggleToolCalls },
            std::tuple {
                ExpandAllCommand::chatDetails, "session.toggleAllChatDetails", AppShortcut::toggleAllChatDetails } }) {
        // The title given here is the one for the not-collapsing state and serves until the title
        // function at the end first runs. That function asks ExpandAll::state whether the command
        // would now collapse, so the title tells what the next click does. The empty braces before
        // it mean that there is no check mark.
        addShortcut(add(
                        QString::fromLatin1(name), ExpandAll::macTitle(command, false),
                        [expandTarget, command] {
                            const ExpandTarget t = expandTarget();
                            ExpandAll::perform(command, t.state, t.panelID);
                        },
                        [expandTarget, command] {
                            const ExpandTarget t = expandTarget();
                            return ExpandAll::state(command, t.state, t.panelID).isEnabled;
                        },
                        {},
                        [expandTarget, command] {
                            const ExpandTarget t = expandTarget();
                            return ExpandAll::macTitle(
                                command, ExpandAll::state(command, t.state, t.panelID).collapses);
                        }),
            int(key));
    }
    // Opens or closes the most recent tool row of the shown session.
    addShortcut(add(QStringLiteral("session.openLastToolCall"), QStringLiteral("Open or close the last tool call"),
                    ws([](AppStore &s, ShellState &w) {
                        // The selected id can be looked up in s because ws passes the store of the
                        // server selected in this same window. The result of the toggle is
                        // dropped, as there is nothing to do if no row was toggled.
                        if (w.selectedID())
                            (void)ChatLastToolRow::toggle(s.state(*w.selectedID()));
                    })),
        int(AppShortcut::openLastToolCall));
    addShortcut(add(QStringLiteral("session.focusComposer"), QStringLiteral("Put the caret in the composer"),
                    ws([](AppStore &s, ShellState &w) {
                        if (w.selectedID())
                            A::focusComposer(*w.selectedID(), s);
                    })),
        int(AppShortcut::focusComposer));
    // Enabled with any selected session, whether or not the store is writable, since moving the
    // focus sends nothing by this rule.
    addShortcut(add(QStringLiteral("session.focusSubagents"), QStringLiteral("Show Subagents"),
                    ws([](AppStore &s, ShellState &w) { A::toggleSubagentStripFocus(s, w); }),
                    [selected] { return selected().has_value(); }),
        int(AppShortcut::focusSubagents));
    addShortcut(
        add(QStringLiteral("session.focusPicks"), QStringLiteral("Focus Picks"), ws([](AppStore &s, ShellState &w) {
            if (w.selectedID())
                w.picksTray().toggleFocus(s.state(*w.selectedID()));
        })),
        int(AppShortcut::focusPicks));
    addShortcut(add(QStringLiteral("session.focusBoard"), QStringLiteral("Focus Board"),
                    ws([](AppStore &s, ShellState &w) { w.toggleBoardKeyboardFocus(s); })),
        int(AppShortcut::focusBoard));
    add(QStringLiteral("session.nextPermissionMode"), QStringLiteral("Next Permission Mode"),
        ws([](AppStore &s, ShellState &w) { A::cyclePermissionMode(A::selectedSession(s, w), s, w); }),
        [state] { return state().canCyclePermission; });

    // The board.
    add(
        QStringLiteral("session.boardToggle"), QStringLiteral("Board"),
        [this, selected] {
            AppStore *s = store();
            const std::optional<SessionInfo> session = selected();
            // Passes the current off flag as the new value, which flips the board. With boardOff
            // true the call gets true and the check mark, now absent, comes back; with boardOff
            // false or unset it gets false.
            if (s && session)
                s->setBoard(session->id, session->boardOff.value_or(false));
        },
        [state] { return state().canToggleBoard; },
        [selected] {
            const std::optional<SessionInfo> session = selected();
            // The mark is the opposite of boardOff, and an unset flag counts as a board that is
            // on. It also shows with no session selected, so the mark alone does not prove that a
            // session exists.
            return !session || !session->boardOff.value_or(false);
        });
    // Snapshot items: enabled when writable with a selection (and "Back to Current Board"
    // only while a snapshot shows); the command tests the board itself when it runs.
    auto snapshotItem = [this, ws, writable, selected](const QString &name, const QString &title,
                            BoardSnapshotCommand command, std::optional<AppShortcut> key) {
        QAction *a = add(name, title, ws([command](AppStore &s, ShellState &w) {
            if (w.selectedID())
                BoardSnapshotCommands::perform(command, s, *w.selectedID());
        }),
            [this, writable, selected, command] {
                if (!writable() || !selected())
                    return false;
                // The selection and write tests come first, so the dereferences of store() and
                // selected() below are reached only when both hold a value. Only the current
                // command then looks at the board itself.
                if (command != BoardSnapshotCommand::current)
                    return true;
                return BoardSnapshotCommands::isEnabled(command, store()->state(selected()->id).board(), false);
            });
        if (key)
            addShortcut(a, int(*key));
    };
    snapshotItem(QStringLiteral("session.boardEarlier"), QStringLiteral("Earlier Board Snapshot"),
        BoardSnapshotCommand::earlier, AppShortcut::earlierBoardSnapshot);
    snapshotItem(QStringLiteral("session.boardLater"), QStringLiteral("Later Board Snapshot"),
        BoardSnapshotCommand::later, AppShortcut::laterBoardSnapshot);
    snapshotItem(QStringLiteral("session.boardApply"), QStringLiteral("Apply Board Snapshot"),
        BoardSnapshotCommand::apply, AppShortcut::applyBoardSnapshot);
    snapshotItem(QStringLiteral("session.boardCurrent"), QStringLiteral("Back to Current Board"),
        BoardSnapshotCommand::current, std::nullopt);

    // Action items: enabled while the action is ready, again or open.
    auto actionPhase = [this, selected](BoardActionCommand command) {
        // One lookup shared by the enabled rules and the btw title, so an item's title and its
        // enabled state are judged from the same phase.
        AppStore *s = store();
        const std::optional<SessionInfo> session = selected();
        // Without a store or session the phase is still asked for, with no board, no open btw
        // input and the read-only argument set to true, so callers need no separate case for a
        // missing session.
        if (!s || !session)
            return BoardActionCommands::phase(command, std::nullopt, false, true);
        SessionState &state = s->state(session->id);
        return BoardActionCommands::phase(command, state.board(), state.isBtwInputOpen(), s->isReadOnly());
    };
    auto actionItem = [this, ws, actionPhase](const QString &name, const QString &title, BoardActionCommand command,
                          AppShortcut key, std::function<QString()> liveTitle) {
        QAction *a = add(
            name, title, ws([command](AppStore &s, ShellState &w) {
                if (w.selectedID())
                    BoardActionCommands::perform(command, s, *w.selectedID());
            }),
            [actionPhase, command] {
                const BoardActionPhase phase = actionPhase(command);
                return phase != BoardActionPhase::unavailable && phase != BoardActionPhase::running;
            },
            {}, std::move(liveTitle));
        addShortcut(a, int(key));
    };
    actionItem(QStringLiteral("session.askTldr"), QStringLiteral("Ask tl;dr"), BoardActionCommand::tldr,
        AppShortcut::askTldr, {});
    // This is the one action item with a live title: it reads as closing while the btw input is
    // open. The other two pass an empty function and keep their fixed title.
    actionItem(QStringLiteral("session.toggleBtw"), QStringLiteral("Ask btw"), BoardActionCommand::btw,
        AppShortcut::toggleBtw, [actionPhase] {
            return actionPhase(BoardActionCommand::btw) == BoardActionPhase::open ? QStringLiteral("Close btw")
                                                                                  : QStringLiteral("Ask btw");
        });
    actionItem(QStringLiteral("session.tidyBoard"), QStringLiteral("Tidy Board"), BoardActionCommand::tidy,
        AppShortcut::tidyBoard, {});

    // The folder openers for the selected session's folder, with their
    // separator; the whole group is absent without a store or a session.
    auto hasFolder = [this, selected] { return store() && selected(); };
    // The separator is registered as a named action with an empty run function, so that it can be
    // listed by name in makeMenuBar and shown or hidden by the same rule as the openers. A
    // separator added directly to a menu would stay behind when the group disappears.
    QAction *separator = add(QStringLiteral("session.openFolderSeparator"), QString(), [] {});
    separator->setSeparator(true);
    showWhen(separator, hasFolder);
    // One opener for each editor, named with its raw value. makeMenuBar builds the same names from
    // the same list, so a new editor appears in the menu without a change there.
    for (const FolderEditor editor : FolderEditors::all()) {
        QAction *a = add(
            QStringLiteral("session.openIn.") + FolderEditors::rawValue(editor), FolderEditors::title(editor),
            [this, selected, editor] {
                AppStore *s = store();
                const std::optional<SessionInfo> session = selected();
                // The store is passed as a QPointer, which turns null if the store is destroyed,
                // so the opener can hold it beyond this call without being left with a dangling
                // pointer.
                if (s && session && !s->isReadOnly())
                    FolderEditorActions::open(session->cwd, editor, QPointer<AppStore>(s));
            },
            writable);
        // Visibility and enabling are separate here: without a session the opener is hidden, while
        // with a session on a read-only store it is shown but disabled.
        showWhen(a, hasFolder);
    }
}

// Rebuilds the whole list each time the submenu opens, so added or removed servers and changed
// connection states show without any change tracking.
void AppMenus::fillServers(QMenu *menu)
{
    // QMenu::clear deletes the actions that the menu owns and that no other widget shows. The
    // server actions are created by this menu, so the old ones go together with their connections
    // and do not pile up.
    menu->clear();
    if (!m_controller.isBuilt())
        return;
    for (ServerConnection *c : m_controller.hub().connections()) {
        // The click handler keeps this id and not the connection pointer, so it stays valid even
        // if the connection goes away before the click.
        const QString entryID = c->entry().id;
        const QString state = lightText(lightOf(*c));
        QAction *a = menu->addAction(c->displayName() + QStringLiteral(" — ") + state);
        a->setObjectName(QStringLiteral("servers.") + entryID);
        connect(a, &QAction::triggered, this, [this, entryID] {
            // The current window is asked for when the item is clicked, not when the list is
            // filled. Without that service the page gets a null window, and without serverPage the
            // click does nothing.
            if (m_services.serverPage)
                m_services.serverPage(
                    m_services.currentWindowWidget ? m_services.currentWindowWidget() : nullptr, entryID);
        });
    }
    // A disabled placeholder keeps the submenu from being empty, as an empty QMenu would not open
    // and would look broken.
    if (menu->isEmpty())
        menu->addAction(QStringLiteral("No servers"))->setEnabled(false);
}

// Needs the named actions to be registered already, because items are looked up here and placed
// once. Only the bar and its menus are new for each window. The actions are shared, so a title or
// enabled state set for one window's menu shows in the others too.
QMenuBar *AppMenus::makeMenuBar(QWidget *window)
{
    // The window is the parent, so the bar and its menus are destroyed with it, while the shared
    // actions remain for other windows.
    auto *bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("menuBar"));
    auto menu = [this, bar](const QString &title, const QString &name, const QStringList &items) {
        QMenu *m = bar->addMenu(title);
        m->setObjectName(name);
        for (const QString &item : items) {
            // An empty name, written as {} in the lists below, stands for a separator. A name
            // without an action is skipped, so a misspelt entry is simply absent from the menu.
            if (item.isEmpty())
                m->addSeparator();
            else if (QAction *a = action(item))
                m->addAction(a);
        }
        // Only menus made by this lambda are counted. Submenus open inside one of them and rely on
        // the refresh done for the parent, which covers every action.
        connect(m, &QMenu::aboutToShow, this, [this] {
            ++m_openMenus;
            refresh();
        });
        connect(m, &QMenu::aboutToHide, this, [this] {
            // The count is lowered before releaseStates runs, so that call sees it without this
            // menu. The floor of 0 keeps an unmatched hide from making it negative, which would
            // upset later counts.
            m_openMenus = std::max(0, m_openMenus - 1);
            releaseStates();
        });
        return m;
    };
    QMenu *file = menu(QStringLiteral("&File"), QStringLiteral("menu.file"),
        { QStringLiteral("file.newSession"), QStringLiteral("file.newWindow"), {}, QStringLiteral("file.addServer") });
    QMenu *servers = file->addMenu(QStringLiteral("Servers"));
    servers->setObjectName(QStringLiteral("menu.servers"));
    connect(servers, &QMenu::aboutToShow, this, [this, servers] { fillServers(servers); });
    file->addAction(action(QStringLiteral("file.settings")));
    // The update item is placed whether or not its services are known yet; since the action is
    // shared, setUpdateItem can supply them later without rebuilding any bar.
    file->addAction(action(QStringLiteral("app.update")));
    file->addSeparator();
    file->addAction(action(QStringLiteral("file.closeWindow")));
    file->addAction(action(QStringLiteral("file.quit")));
    menu(QStringLiteral("&Edit"), QStringLiteral("menu.edit"),
        { QStringLiteral("edit.undo"), {}, QStringLiteral("edit.cut"), QStringLiteral("edit.copy"),
            QStringLiteral("edit.paste"), QStringLiteral("edit.selectAll"), {}, QStringLiteral("edit.find"),
            QStringLiteral("edit.findNext"), QStringLiteral("edit.findPrevious") });
    menu(QStringLiteral("&View"), QStringLiteral("menu.view"),
        { QStringLiteral("view.chat"), QStringLiteral("view.board"), QStringLiteral("view.split"),
            QStringLiteral("view.togglePane"), {}, QStringLiteral("view.goToSidebar"), QStringLiteral("view.goToChat"),
            QStringLiteral("view.goToBoard"), QStringLiteral("view.goToComposer"), QStringLiteral("view.nextArea"),
            QStringLiteral("view.previousArea"), {}, QStringLiteral("view.back"), QStringLiteral("view.forward"),
            QStringLiteral("session.toggleToolCalls"), QStringLiteral("session.openLastToolCall"),
            QStringLiteral("session.toggleAllChatDetails"), {}, QStringLiteral("view.increaseFont"),
            QStringLiteral("view.decreaseFont"), QStringLiteral("view.defaultFont") });
    // The Session menu keeps its order, but the session steps and numbers and
    // the board items sit in submenus of their own: listed flat it is taller
    // than a laptop screen and opens over the menu bar.
    QStringList session { QStringLiteral("session.quickOpen"), QStringLiteral("session.rename"),
        QStringLiteral("session.generateName"), QStringLiteral("session.copyRef"), {},
        QStringLiteral("session.compactConversation"), QStringLiteral("session.copyCompactSummary"),
        QStringLiteral("session.continueInNewSession"), {} };
    // The empty entry at the end puts a separator between the steps and the nine numbers appended
    // by the loop.
    QStringList goTo { QStringLiteral("session.previous"), QStringLiteral("session.next"),
        QStringLiteral("session.previousBracket"), QStringLiteral("session.nextBracket"),
        QStringLiteral("session.moveUp"), QStringLiteral("session.moveDown"), {} };
    for (int n = 1; n <= 9; ++n)
        goTo.append(QStringLiteral("session.number%1").arg(n));
    QStringList rest { QStringLiteral("session.toggleArchived"), QStringLiteral("session.delete"),
        QStringLiteral("session.archive"), QStringLiteral("session.unarchive"), QStringLiteral("session.interrupt"),
        QStringLiteral("session.sendToBackground"), QStringLiteral("session.sendQueuedNow"),
        QStringLiteral("session.focusComposer"), QStringLiteral("session.focusSubagents"),
        QStringLiteral("session.focusPicks"), QStringLiteral("session.focusBoard"),
        QStringLiteral("session.nextApproval"), {}, QStringLiteral("session.nextPermissionMode"),
        QStringLiteral("session.boardToggle") };
    const QStringList board { QStringLiteral("session.boardEarlier"),
        QStringLiteral("session.boardLater"), QStringLiteral("session.boardApply"),
        QStringLiteral("session.boardCurrent"), {}, QStringLiteral("session.askTldr"),
        QStringLiteral("session.toggleBtw"), QStringLiteral("session.tidyBoard") };
    // The separator goes first in the list, so the group starts with a line that vanishes along
    // with the openers.
    QStringList editors { QStringLiteral("session.openFolderSeparator") };
    for (const FolderEditor editor : FolderEditors::all())
        editors << QStringLiteral("session.openIn.") + FolderEditors::rawValue(editor);
    // Reads the lists as the menu lambda does, but appends to a menu that already exists. This
    // allows submenus, and lets the Session menu be filled in several parts.
    const auto fill = [this](QMenu *m, const QStringList &items) {
        for (const QString &item : items) {
            if (item.isEmpty())
                m->addSeparator();
            else if (QAction *a = action(item))
                m->addAction(a);
        }
    };
    // Entries appear in the order they are added, so the calls from here to the last fill set the
    // layout: first items, the session submenu, the remaining commands, the board submenu, then
    // the folder openers. Moving one call moves its whole block.
    QMenu *sessionMenu = menu(QStringLiteral("&Session"), QStringLiteral("menu.session"), session);
    QMenu *goToMenu = sessionMenu->addMenu(QStringLiteral("Go to Session"));
    goToMenu->setObjectName(QStringLiteral("menu.session.goTo"));
    fill(goToMenu, goTo);
    sessionMenu->addSeparator();
    fill(sessionMenu, rest);
    QMenu *boardMenu = sessionMenu->addMenu(QStringLiteral("Board Commands"));
    boardMenu->setObjectName(QStringLiteral("menu.session.board"));
    fill(boardMenu, board);
    fill(sessionMenu, editors);
    menu(QStringLiteral("&Help"), QStringLiteral("menu.help"),
        { QStringLiteral("help.shortcuts"), QStringLiteral("help.whatsNew"), {}, QStringLiteral("help.about") });
    return bar;
}

} // namespace halvery
