// What a user does in the demo, run through a real store over the demo
// stack: every action answers as a server would (no error, no error notice)
// and changes what it should: starting sessions, Run Now, archive and
// delete with their undos, the board's deletes, picks, snapshots and tidy,
// the prompt cache after a send, past sessions per folder.

#include "net/api/SessionsAPI.h"
#include "store/app/AppStore.h"
#include "store/app/ScriptOutputStore.h"
#include "store/board/BoardMediaCache.h"
#include "store/board/BoardSnapshotCommand.h"
#include "store/composer/QueuedTakeBack.h"
#include "store/demo/DemoMode.h"
#include "store/demo/FixtureMessageSource.h"
#include "store/demo/FixtureSessionsAPI.h"
#include "store/hub/ServerConnection.h"
#include "store/permissions/PermissionAnswerGate.h"
#include "store/prefs/Preferences.h"
#include "store/session/CommandRunTracker.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/sidebar/FolderEditor.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <functional>

using namespace halvery;
using namespace halvery::test;

namespace {

const QString kDemoMain = FixtureMessageSource::kMainSessionID;
const QString kDemoEnded = FixtureMessageSource::kEndedSessionID;
const QString kDemoIdle = FixtureMessageSource::kExpiredCacheSessionID;
const QString kDemoNightly = QStringLiteral("2d9f4e17-8a3b-4c60-b5e2-6f1a0c9d7b84");
const QString kDemoAsks = QStringLiteral("7c2e9a51-3d84-4b6f-a1e0-5f9b2c7d8e63"); // waits for a permission
// Already waiting in the queue of kDemoMain when the demo starts. The tests that take it back,
// send it or queue behind it depend on this exact text.
const QString kQueuedPrompt = QStringLiteral("Also add a keyboard shortcut for the toggle.");
const QString kBoardImage = QStringLiteral("/Users/fixture/code/demo-app/docs/dark-mode.png");
const QString kDemoAppFolder = QStringLiteral("/Users/fixture/code/demo-app");
const QString kBoardNotesFolder = QStringLiteral("/Users/fixture/code/board-notes");
// A day after the fixtures were written.
constexpr double kDemoNow = FixtureMessageSource::kFixturesWrittenAtMs + 86'400'000.0;

struct DemoRig
{
    DemoRig()
        : clock(kDemoNow)
        , preferences(dir.filePath(QStringLiteral("demo.json")))
    {
        // The window is registered and current before the connection is built, because the factory
        // is handed the registry.
        windows.add(&window);
        windows.setCurrent(&window);
        // The switch is static and not tied to this rig, so it is turned off again as soon as the
        // connection exists. Left on, it would carry over into whatever the process runs next.
        DemoMode::setActive(true);
        ServerEntry entry;
        entry.id = QStringLiteral("demo");
        entry.url = QUrl(QStringLiteral("http://localhost:13220"));
        // The ordinary factory passed in here makes no connection. If it were used, `connection`
        // would be null and the first call to `store()` would fail, so a rig that starts at all
        // runs on the demo stack.
        const ConnectionFactory factory = DemoMode::factory(
            [](const ServerEntry &, WindowRegistry &, bool) -> std::unique_ptr<ServerConnection> { return nullptr; },
            std::nullopt, &preferences, clock);
        connection = factory(entry, windows, true);
        DemoMode::setActive(false);
        // The store takes in the fixtures through queued events, so the drain has to follow before
        // a test can read sessions or boards.
        store().start();
        drain();
    }
    // Stops the store in the destructor's body, while all members it may still use are alive.
    ~DemoRig() { store().stop(); }

    AppStore &store() { return connection->store(); }
    // Handling one event can queue another, as when a request is answered and the store reacts, so
    // several rounds are run. The number is fixed, which ends the wait even if events keep coming.
    // Timers on the virtual clock do not move here: work that waits for time also needs
    // `clock.advance`, followed by another drain.
    void drain()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    std::optional<SessionInfo> info(const QString &id) { return store().session(id); }
    // Selects the session in the rig's window as a click would, and returns once the events this
    // sets off are handled, so that chat and board can be read.
    void open(const QString &id)
    {
        store().select(id, window);
        drain();
    }
    // No action may answer with an error.
    [[nodiscard]] QString failure()
    {
        // Looks in three places in turn and returns the first text found: the store's last error,
        // a notice of error level, then the error of each listed session. An empty string means no
        // failure.
        if (store().lastError())
            return *store().lastError();
        // Only the error level counts, because notices also carry good news, such as the offer to
        // undo a delete.
        const std::optional<AppNotice> &notice = store().notices().notice();
        if (notice && notice->level == NoticeLevel::error)
            return notice->message;
        for (const QString &id : store().sessionIDs()) {
            if (const std::optional<QString> error = store().sessionError(id))
                return *error;
        }
        return QString();
    }
    // Searches the current board for a section with exactly this title. It also gives false when
    // there is no board, so a test that expects a section to be gone should have seen it there
    // before or find another one still present.
    [[nodiscard]] bool boardHasSection(const QString &title)
    {
        const std::optional<BoardView> &board = store().state(kDemoMain).board();
        if (!board)
            return false;
        for (const BoardBlock &block : board->blocks) {
            for (const SegmentView &segment : block.segments) {
                const auto *section = std::get_if<SegmentView::Section>(&segment.value);
                if (section && section->title == title)
                    return true;
            }
        }
        return false;
    }

    // Members are built in this order and destroyed in reverse. `dir` must precede `preferences`,
    // whose file lies in it, and `connection` comes last, so it goes first while clock, windows
    // and preferences still exist.
    VirtualClock clock;
    QTemporaryDir dir;
    WindowRegistry windows;
    ShellState window;
    Preferences preferences;
    std::unique_ptr<ServerConnection> connection;
};

using DemoAction = std::function<void(DemoRig &)>;
using DemoCheck = std::function<bool(DemoRig &)>;

// Opens the session that waits for a permission and answers its card as a
// click does: the full request has come, so Allow is not held back.
void answerPermission(DemoRig &d, bool allow)
{
    d.open(kDemoAsks);
    // The gate is made before the clock moves, so the settling time passes during its life. No
    // real time is spent waiting.
    PermissionAnswerGate gate(d.store(), kDemoAsks);
    const QList<PermissionRequest> cards = d.store().state(kDemoAsks).permissions();
    // Guards the `first()` calls below. A failed check leaves only this helper and not the test
    // that called it, so callers have to look at the test's state themselves.
    QCOMPARE(cards.size(), 1);
    QVERIFY2(cards.first().input.contains(QStringLiteral("git tag v1.4.0")), qPrintable(cards.first().input));
    d.clock.advance(PermissionAnswerGate::kSettleMs);
    QCOMPARE(gate.answer(cards.first().requestId, allow), PermissionAnswerGate::Outcome::sent);
    d.drain();
}

// The call the card asked about, as the chat shows it now.
std::optional<ToolCall> askedCall(DemoRig &d)
{
    // Recognises the call by the command in its input, the same text answerPermission looks for in
    // the card. The item is copied out, so the result stays valid when the chat changes.
    for (const ChatItem &item : d.store().state(kDemoAsks).chat()) {
        if (item.tool && item.tool->input.contains(QStringLiteral("git tag v1.4.0")))
            return item.tool;
    }
    return std::nullopt;
}

// No card is left, the session no longer waits and its row no longer
// names what waited.
bool permissionAnswered(DemoRig &d)
{
    // Shared by the allow and the deny case, since both must end the wait in the same way. What
    // differs is the result of the call, which each case checks by itself through askedCall.
    const std::optional<SessionInfo> info = d.info(kDemoAsks);
    return info && !info->permission && info->status == SessionStatus::idle
        && d.store().state(kDemoAsks).permissions().isEmpty()
        && info->preview.value_or(QString()).startsWith(QStringLiteral("Update the release notes"));
}

// One action and the test of its effect. `act` runs first and may contain checks of its own;
// `changed` runs after the rig has reported no error.
struct DemoRow
{
    DemoAction act;
    DemoCheck changed;
};

// Maps a row name to its action. The name is both the test's label and the key by which
// actionsAnswer finds the row again, so it must be unique: a second entry with the same name would
// replace the first. The functions capture nothing and get all state through the rig, so the table
// can be built anew on each call.
QMap<QString, DemoRow> demoActions()
{
    return {
        { QStringLiteral("start from the New Session sheet"),
            { [](DemoRig &d) {
                 // Only the model is chosen, and the check wants to find it in the session that
                 // was made.
                 AppStore::StartChoices choices;
                 choices.model = QStringLiteral("sonnet");
                 await(d.store().start(kBoardNotesFolder, choices, &d.window));
                 d.drain();
             },
                [](DemoRig &d) {
                    // The caller does not know the new session's id. It is read from the window,
                    // so the check also proves that starting a session selects it.
                    const std::optional<QString> &id = d.window.selectedID();
                    const std::optional<SessionInfo> made = id ? d.info(*id) : std::nullopt;
                    return made && made->cwd == kBoardNotesFolder && made->model == QStringLiteral("sonnet")
                        && made->status == SessionStatus::idle && d.store().state(*id).isLoaded();
                } } },
        { QStringLiteral("start without a folder"),
            { [](DemoRig &d) {
                 // The path begins with a tilde, and the session must carry it expanded:
                 // "~/code/.qv-scratch" becomes "/Users/fixture/code/.qv-scratch".
                 await(d.store().start(QStringLiteral("~/code/.qv-scratch"), AppStore::StartChoices {}, &d.window));
                 d.drain();
             },
                [](DemoRig &d) {
                    const std::optional<QString> &id = d.window.selectedID();
                    const std::optional<SessionInfo> made = id ? d.info(*id) : std::nullopt;
                    return made && made->cwd == QStringLiteral("/Users/fixture/code/.qv-scratch");
                } } },
        { QStringLiteral("start with a prompt"),
            { [](DemoRig &d) {
                 // This overload takes a prompt in place of the choices. The text has to appear
                 // twice, as the title of the session and as the first item of its chat.
                 await(d.store().start(kDemoAppFolder, QStringLiteral("Check the licences"), &d.window));
                 d.drain();
             },
                [](DemoRig &d) {
                    const std::optional<QString> &id = d.window.selectedID();
                    if (!id || !d.info(*id))
                        return false;
                    const QList<ChatItem> &chat = d.store().state(*id).chat();
                    return d.info(*id)->title == QStringLiteral("Check the licences") && !chat.isEmpty()
                        && chat.first().text == QStringLiteral("Check the licences");
                } } },
        { QStringLiteral("Run Now"),
            { [](DemoRig &d) {
                 const RoutineRunOutcome outcome = await(d.store().runRoutineNow(QStringLiteral("nightly-deps")));
                 QVERIFY(outcome.isFinished());
                 d.drain();
             },
                [](DemoRig &d) {
                    // The finished outcome is also kept in the store under the routine's id, which
                    // is where the check reads it.
                    const RoutineRunOutcome outcome
                        = d.store().routineRunOutcomes().value(QStringLiteral("nightly-deps"));
                    const RoutineRun *run = outcome.run();
                    // A finished outcome need not hold a run, nor a run a session, so both are
                    // tested before they are used. The trigger must say that a person started it
                    // and not the schedule.
                    if (!run || !run->sessionId || run->trigger != RoutineRunTrigger::manual)
                        return false;
                    const std::optional<SessionInfo> started = d.info(*run->sessionId);
                    // One run has to look the same from three sides: the outcome, the first entry
                    // of the routine's run list, and the routine's own `lastRun`. The use of
                    // `routines().first()` relies on "nightly-deps" leading the list.
                    const QList<RoutineRun> runs = await(d.store().routineRuns(QStringLiteral("nightly-deps")));
                    return started && started->routine && started->cwd == kDemoAppFolder && !runs.isEmpty()
                        && runs.first().sessionId == run->sessionId && d.store().routines().first().lastRun == *run;
                } } },
        { QStringLiteral("switch a routine on"),
            { [](DemoRig &d) { await(d.store().setRoutineEnabled(QStringLiteral("weekly-tidy"), true)); },
                [](DemoRig &d) {
                    for (const RoutineInfo &r : d.store().routines()) {
                        if (r.id == QStringLiteral("weekly-tidy"))
                            return r.enabled;
                    }
                    return false;
                } } },
        { QStringLiteral("archive"),
            { [](DemoRig &d) {
                 // The returned ids are the sessions that were really archived. An archived
                 // session stays known to the store and gets a time in `archivedAt`, whereas a
                 // deleted one leaves the list.
                 QCOMPARE(await(d.store().archiveSessions({ kDemoIdle })), QStringList { kDemoIdle });
                 d.drain();
             },
                [](DemoRig &d) { return d.info(kDemoIdle) && d.info(kDemoIdle)->archivedAt.has_value(); } } },
        { QStringLiteral("archive, then Undo"),
            { [](DemoRig &d) {
                 await(d.store().archiveSessions({ kDemoIdle }));
                 d.drain();
                 // The drain before this lets the notice with the undo come up, and the check on
                 // the result makes sure there was something to undo.
                 QVERIFY(d.store().undoNotice());
                 d.drain();
             },
                [](DemoRig &d) { return d.info(kDemoIdle) && !d.info(kDemoIdle)->archivedAt; } } },
        { QStringLiteral("delete"),
            { [](DemoRig &d) {
                 QCOMPARE(await(d.store().deleteSessions({ kDemoEnded })), QStringList { kDemoEnded });
                 d.drain();
             },
                [](DemoRig &d) { return !d.store().sessionIDs().contains(kDemoEnded); } } },
        { QStringLiteral("delete, then Undo"),
            { [](DemoRig &d) {
                 await(d.store().deleteSessions({ kDemoEnded }));
                 d.drain();
                 // Undo has to bring the session back into the list, so its removal must not be
                 // final at this point.
                 QVERIFY(d.store().undoNotice());
                 d.drain();
             },
                [](DemoRig &d) { return d.store().sessionIDs().contains(kDemoEnded); } } },
        { QStringLiteral("delete the archived sessions"),
            { [](DemoRig &d) {
                 // Two sessions are archived and one is left alone. The check needs both sides:
                 // the archived ones are gone, and kDemoMain, which was never archived, is still
                 // there.
                 await(d.store().archiveSessions({ kDemoIdle, kDemoEnded }));
                 d.drain();
                 await(d.store().deleteArchived());
                 d.drain();
             },
                [](DemoRig &d) {
                    return !d.store().sessionIDs().contains(kDemoIdle) && !d.store().sessionIDs().contains(kDemoEnded)
                        && d.store().sessionIDs().contains(kDemoMain);
                } } },
        { QStringLiteral("remove a folder from the sidebar"),
            { [](DemoRig &d) {
                 // The folder is recorded as removed in the order of the sidebar, and the check
                 // reads that record instead of a missing row.
                 await(d.store().removeFromSidebar(kBoardNotesFolder));
                 d.drain();
             },
                [](DemoRig &d) { return d.store().sidebarOrder().removed.contains(kBoardNotesFolder); } } },
        { QStringLiteral("pick on the board"),
            { [](DemoRig &d) {
                 d.open(kDemoMain);
                 d.store().sendPick(kDemoMain, QStringLiteral("a"));
                 d.drain();
                 // The session works: the pick waits for its turn to end.
                 QVERIFY(d.store().state(kDemoMain).turnOpen());
                 // Ends the open turn so that the waiting pick gets its go. Without it no new
                 // prompt would be found in the chat.
                 d.store().send(AppToServer { AppToServer::Interrupt { kDemoMain } });
                 d.drain();
             },
                [](DemoRig &d) {
                    const QList<ChatItem> &chat = d.store().state(kDemoMain).chat();
                    return std::any_of(chat.cbegin(), chat.cend(), [](const ChatItem &item) {
                        return item.kind == ChatItemKind::person
                            && item.id.startsWith(QStringLiteral("fixture-prompt"));
                    }) && !d.store().state(kDemoMain).turnOpen();
                } } },
        { QStringLiteral("delete on the board"),
            { [](DemoRig &d) {
                 d.open(kDemoMain);
                 // Makes sure the section is there at first, so that its absence later is the work
                 // of the delete.
                 QVERIFY(d.boardHasSection(QStringLiteral("Pick one")));
                 d.store().deleteFromBoard(kDemoMain, BoardTarget { BoardTarget::Section { 2, 0 } });
                 d.drain();
                 d.clock.advance(20'000); // past the wait for the server's board
                 d.drain();
             },
                [](DemoRig &d) {
                    // "Plan" must still be present, which rules out a board that has vanished
                    // altogether. The empty list of pending deletes shows that the delete is
                    // settled and not just hidden while it waits for an answer.
                    return !d.boardHasSection(QStringLiteral("Pick one")) && d.boardHasSection(QStringLiteral("Plan"))
                        && d.store().state(kDemoMain).pendingBoardDeletes().isEmpty();
                } } },
        { QStringLiteral("rename"),
            { [](DemoRig &d) {
                 d.store().send(
                     AppToServer { AppToServer::SessionRename { kDemoIdle, QStringLiteral("Tools folder") } });
                 d.drain();
             },
                [](DemoRig &d) {
                    return d.info(kDemoIdle) && d.info(kDemoIdle)->title == QStringLiteral("Tools folder");
                } } },
        { QStringLiteral("send in a session, leave and come back"),
            { [](DemoRig &d) {
                 // The session is in a turn, so the prompt joins the queue. Leaving and coming
                 // back must not lose it, which is why the check looks for the text alone, queued
                 // or not.
                 d.open(kDemoMain);
                 d.store().send(
                     AppToServer { AppToServer::Prompt { kDemoMain, {}, QStringLiteral("Make it blue"), {}, {} } });
                 d.drain();
                 d.open(kDemoIdle);
                 d.open(kDemoMain);
             },
                [](DemoRig &d) {
                    const QList<ChatItem> &chat = d.store().state(kDemoMain).chat();
                    return std::any_of(chat.cbegin(), chat.cend(),
                        [](const ChatItem &item) { return item.text == QStringLiteral("Make it blue"); });
                } } },
        { QStringLiteral("take back the queued prompt"),
            { [](DemoRig &d) {
                 d.open(kDemoMain);
                 // Taking back moves the text from the queue into the draft.
                 QVERIFY(QueuedTakeBack::takeBack(d.store(), kDemoMain, false));
                 d.drain();
             },
                [](DemoRig &d) {
                    // The item may stay in the chat as long as it is marked removed, so the check
                    // excludes only items that are queued and not removed. With no such item left
                    // there is nothing to send now either.
                    const SessionState &st = d.store().state(kDemoMain);
                    return st.draftText() == kQueuedPrompt && !d.store().canSendQueuedNow(kDemoMain)
                        && std::none_of(st.chat().cbegin(), st.chat().cend(), [](const ChatItem &item) {
                               return item.queued.value_or(false) && !item.removed.value_or(false);
                           });
                } } },
        { QStringLiteral("send the queued prompt now"),
            { [](DemoRig &d) {
                 d.open(kDemoMain);
                 // Confirms that something is waiting; the same question must be answered with no
                 // once it has been sent.
                 QVERIFY(d.store().canSendQueuedNow(kDemoMain));
                 d.store().send(AppToServer { AppToServer::SendQueuedNow { kDemoMain } });
                 d.drain();
             },
                [](DemoRig &d) {
                    const QList<ChatItem> &chat = d.store().state(kDemoMain).chat();
                    const auto sent = std::find_if(
                        chat.cbegin(), chat.cend(), [](const ChatItem &item) { return item.text == kQueuedPrompt; });
                    // Tests for the end of the list before reading the item. The prompt has left
                    // the queue, a reply is the last item, and the session is idle, so the
                    // interrupted turn and the new one are both over.
                    return sent != chat.cend() && !sent->queued.value_or(false)
                        && chat.last().kind == ChatItemKind::claude && !d.store().canSendQueuedNow(kDemoMain)
                        && d.info(kDemoMain)->status == SessionStatus::idle;
                } } },
        { QStringLiteral("stop a background script"),
            { [](DemoRig &d) {
                 d.open(kDemoMain);
                 d.store().send(AppToServer { AppToServer::StopTask { kDemoMain, QStringLiteral("bq7x2k") } });
                 d.drain();
             },
                [](DemoRig &d) {
                    // A missing list of background tasks counts as an empty one. The script leaves
                    // this list but keeps its item in the chat, now in the stopped state and with
                    // an end time.
                    const QList<BackgroundTask> tasks = d.info(kDemoMain)->background.value_or(QList<BackgroundTask>());
                    const QList<ChatItem> &chat = d.store().state(kDemoMain).chat();
                    const auto script = std::find_if(chat.cbegin(), chat.cend(), [](const ChatItem &item) {
                        return item.script && item.script->taskId == QStringLiteral("bq7x2k");
                    });
                    return script != chat.cend() && script->script->state == SubagentState::stopped
                        && script->script->endedAt
                        && std::none_of(tasks.cbegin(), tasks.cend(),
                            [](const BackgroundTask &t) { return t.taskId == QStringLiteral("bq7x2k"); });
                } } },
        { QStringLiteral("send the running call to the background"),
            { [](DemoRig &d) {
                 d.open(kDemoMain);
                 QVERIFY(!d.store().state(kDemoMain).foregroundCallIDs().isEmpty());
                 // No particular call is named, so the request is for whatever runs in the
                 // foreground. The check above makes sure there is such a call.
                 d.store().backgroundTask(kDemoMain, std::nullopt);
                 d.drain();
             },
                [](DemoRig &d) {
                    // The call has to change sides: no foreground call remains and the button is
                    // hidden, while the background list has gained a script with the id of that
                    // same tool call.
                    const QList<BackgroundTask> tasks = d.info(kDemoMain)->background.value_or(QList<BackgroundTask>());
                    return d.store().state(kDemoMain).foregroundCallIDs().isEmpty()
                        && d.store().backgroundButtonState(kDemoMain, std::nullopt) == BackgroundButtonState::hidden
                        && std::any_of(tasks.cbegin(), tasks.cend(), [](const BackgroundTask &t) {
                               return t.kind == BackgroundTaskKind::script
                                   && t.toolUseId == std::optional<QString>(QStringLiteral("toolu_fixture_7"));
                           });
                } } },
        { QStringLiteral("watch a script's output"),
            { [](DemoRig &d) {
                 d.open(kDemoMain);
                 // Entered as watched before the request goes out, so the store already knows the
                 // script when its output arrives.
                 d.store().watchedScripts.insert(WatchedScript { kDemoMain, QStringLiteral("bq7x2k") });
                 d.store().source().send(
                     AppToServer { AppToServer::WatchScriptOutput { kDemoMain, QStringLiteral("bq7x2k") } });
                 d.drain();
             },
                [](DemoRig &d) {
                    // An entry alone is not enough: the output must be marked available and
                    // contain the line the fixture's script printed.
                    const auto output = d.store().scriptOutputs().output(kDemoMain, QStringLiteral("bq7x2k"));
                    return output && output->isAvailable && output->text.contains(QStringLiteral("10 passed"));
                } } },
        { QStringLiteral("rewind, leave and come back"),
            { [](DemoRig &d) {
                 d.open(kDemoNightly);
                 // Rewinds to the first prompt, so nothing of the chat remains and the prompt's
                 // text returns to the draft for editing.
                 d.store().rewind(kDemoNightly, QStringLiteral("fixture-nightly-1"));
                 d.drain();
                 d.open(kDemoIdle);
                 d.open(kDemoNightly);
             },
                [](DemoRig &d) {
                    // `isLoaded` tells a chat that is empty after the rewind from one that has
                    // simply not been loaded yet. Since the session was left and opened again, the
                    // rewind also has to hold beyond the first view.
                    const SessionState &st = d.store().state(kDemoNightly);
                    return st.isLoaded() && st.chat().isEmpty()
                        && st.draftText().startsWith(QStringLiteral("Check the dependencies for updates"));
                } } },
        { QStringLiteral("edit a draft"),
            { [](DemoRig &d) {
                 d.open(kDemoIdle);
                 // Setting the text changes only the local draft. `draftEdited` then tells the
                 // store about it, as the composer does after a key press.
                 d.store().state(kDemoIdle).setDraftText(QStringLiteral("Also rename the docs"));
                 d.store().draftEdited(kDemoIdle);
                 // The draft is sent after a pause in typing, and that pause runs on the virtual
                 // clock. The check then reads the draft known to be synced, not the one in the
                 // editor.
                 d.clock.advance(2'000);
                 d.drain();
             },
                [](DemoRig &d) {
                    return d.store().sessionSync(kDemoIdle).syncedDraft
                        == std::optional<QString>(QStringLiteral("Also rename the docs"));
                } } },
        { QStringLiteral("expand a passage of the board"),
            { [](DemoRig &d) {
                 d.open(kDemoMain);
                 const QString passage = QStringLiteral("Where should the choice be stored?");
                 d.store().startPassageRequest(kDemoMain, PassageRequest::Kind::expand, passage, passage, std::nullopt);
                 d.drain();
                 // The answer takes kExtrasRunMs of virtual time. Only after this step, and the
                 // drain behind it, can the check expect the state to be done.
                 d.clock.advance(FixtureMessageSource::kExtrasRunMs);
                 d.drain();
             },
                [](DemoRig &d) {
                    // A board without extras counts as one without threads, so the check fails
                    // cleanly instead of reading an empty optional. The request itself must be
                    // gone too, since the thread has taken its place.
                    const std::optional<BoardView> &board = d.store().state(kDemoMain).board();
                    const QList<BoardThread> threads
                        = board && board->extras ? board->extras->threads : QList<BoardThread>();
                    return !d.store().state(kDemoMain).passageRequest()
                        && std::any_of(threads.cbegin(), threads.cend(), [](const BoardThread &t) {
                               return t.passage
                                   == std::optional<QString>(QStringLiteral("Where should the choice be stored?"))
                                   && t.answers.first().state == ExtraRunState::done
                                   // shown under the passage's line in its block
                                   && t.anchor == std::optional<ThreadAnchor>(ThreadAnchor { 2, 11 });
                           });
                } } },
        { QStringLiteral("ask about a passage of the board"),
            { [](DemoRig &d) {
                 d.open(kDemoMain);
                 const QString passage = QStringLiteral("Follow the system setting only");
                 // Unlike an expansion this carries a question. The clock is not moved, so the
                 // check looks for the thread and its question but says nothing about whether the
                 // answer is finished.
                 d.store().startPassageRequest(
                     kDemoMain, PassageRequest::Kind::ask, passage, passage, QStringLiteral("Is that enough?"));
                 d.drain();
             },
                [](DemoRig &d) {
                    const std::optional<BoardView> &board = d.store().state(kDemoMain).board();
                    const QList<BoardThread> threads
                        = board && board->extras ? board->extras->threads : QList<BoardThread>();
                    return !d.store().state(kDemoMain).passageRequest()
                        && std::any_of(threads.cbegin(), threads.cend(), [](const BoardThread &t) {
                               return t.passage
                                   == std::optional<QString>(QStringLiteral("Follow the system setting only"))
                                   && t.answers.first().question == QStringLiteral("Is that enough?");
                           });
                } } },
        { QStringLiteral("see the board's image"),
            { [](DemoRig &d) {
                 d.open(kDemoMain);
                 BoardMediaCache *cache = BoardMediaCache::of(d.store());
                 QVERIFY(cache);
                 cache->load(kBoardImage);
                 // The image decodes on a worker thread.
                 QTRY_VERIFY(!cache->isLoading(kBoardImage));
                 d.drain();
             },
                [](DemoRig &d) {
                    // The content can be of another kind, for which `as` gives a null pointer, and
                    // an image that could not be decoded is null itself. Both are ruled out.
                    const BoardMediaContent content = BoardMediaCache::of(d.store())->content(kBoardImage);
                    const auto *image = content.as<BoardMediaContent::Image>();
                    return image && !image->image.isNull();
                } } },
        { QStringLiteral("start and stop the board's command"),
            { [](DemoRig &d) {
                 d.open(kDemoMain);
                 CommandRunTracker &runs = d.store().state(kDemoMain).commandRuns();
                 const QString command = QStringLiteral("npm run dev");
                 await(runs.start(kDemoMain, command, runs.api()));
                 d.drain();
                 // Seen running before the stop, so that "stopped" at the end is a change and not
                 // the state it began with. A stopped command stays known to the tracker with its
                 // last status.
                 QVERIFY(runs.isRunning(command));
                 await(runs.stop(kDemoMain, command, runs.api()));
                 d.drain();
             },
                [](DemoRig &d) {
                    const auto run = d.store().state(kDemoMain).commandRuns().run(QStringLiteral("npm run dev"));
                    return run && run->status == CommandRunStatus::stopped;
                } } },
        { QStringLiteral("allow a permission request"),
            { [](DemoRig &d) { answerPermission(d, true); },
                [](DemoRig &d) {
                    // An allowed call has a result that is not an error, and the agent goes on to
                    // reply.
                    const std::optional<ToolCall> call = askedCall(d);
                    const QList<ChatItem> &chat = d.store().state(kDemoAsks).chat();
                    return permissionAnswered(d) && call && call->result && !call->isError.value_or(false)
                        && chat.last().kind == ChatItemKind::claude;
                } } },
        { QStringLiteral("deny a permission request"),
            { [](DemoRig &d) { answerPermission(d, false); },
                [](DemoRig &d) {
                    // A denied call is closed as well, with a result that is marked as an error.
                    // Without a result it would look as if it were still waiting.
                    const std::optional<ToolCall> call = askedCall(d);
                    return permissionAnswered(d) && call && call->result && call->isError.value_or(false);
                } } },
        { QStringLiteral("change the model"),
            { [](DemoRig &d) {
                 // Only the model is filled in, so the message asks for this one change and leaves
                 // the other settings unset.
                 AppToServer::SessionSet set { kDemoIdle };
                 set.model = QStringLiteral("haiku");
                 d.store().send(AppToServer { set });
                 d.drain();
             },
                [](DemoRig &d) { return d.info(kDemoIdle) && d.info(kDemoIdle)->model == QStringLiteral("haiku"); } } },
    };
}

} // namespace

class DemoActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actionsAnswer_data()
    {
        QTest::addColumn<QString>("action");
        // `keys()` returns a list of its own, so the loop stays valid although the map it came
        // from is a temporary.
        for (const QString &name : demoActions().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void actionsAnswer()
    {
        QFETCH(QString, action);
        // Each action gets a fresh rig, so no row can see what another has changed, and they can
        // run alone or in any order.
        DemoRig demo;
        QVERIFY(demo.store().sessionIDs().contains(kDemoMain));
        const DemoRow row = demoActions().value(action);
        row.act(demo);
        // A failed check inside an action leaves only its function, so the failure has to be
        // noticed here. Going on would add misleading errors on top of the real one.
        if (QTest::currentTestFailed())
            return;
        // Compared before the effect is checked, so that a failing action reports its own error
        // text and not merely that nothing changed.
        QCOMPARE(demo.failure(), QString());
        QVERIFY(row.changed(demo));
    }

    // Earlier shows the snapshot from before the delete, Later comes back,
    // Apply writes the shown snapshot back as the current board.
    void snapshotsStepThroughTheBoardsEdits()
    {
        // The demo has one older snapshot, and the delete adds a second. Earlier therefore shows 2
        // of 2, the board just before the delete, then 1 of 2, the board before the last turn.
        // Later returns to 2, and that one is applied.
        DemoRig demo;
        demo.open(kDemoMain);
        demo.store().deleteFromBoard(kDemoMain, BoardTarget { BoardTarget::Section { 3, 0 } }); // "Question"
        demo.drain();
        QVERIFY(!demo.boardHasSection(QStringLiteral("Question")));
        QVERIFY(BoardSnapshotCommands::perform(BoardSnapshotCommand::earlier, demo.store(), kDemoMain));
        demo.drain();
        // This is a copy, not a view of the store's board, so it has to be fetched again after the
        // board has changed.
        std::optional<BoardView> board = demo.store().state(kDemoMain).board();
        QVERIFY(board && board->snapshot);
        // Snapshots are counted from 1, so the newest one has an index equal to the count.
        QCOMPARE(board->snapshot->index, board->snapshot->count);
        QCOMPARE(board->snapshot->label, QStringLiteral("Before the delete"));
        QVERIFY(demo.boardHasSection(QStringLiteral("Question")));
        // One step further back: the board before the agent's last turn.
        QVERIFY(BoardSnapshotCommands::perform(BoardSnapshotCommand::earlier, demo.store(), kDemoMain));
        demo.drain();
        QCOMPARE(demo.store().state(kDemoMain).board()->snapshot->index, 1);
        // "Try it" came with the agent's last turn, so its absence shows that the older board is
        // really on display.
        QVERIFY(!demo.boardHasSection(QStringLiteral("Try it")));
        QVERIFY(BoardSnapshotCommands::perform(BoardSnapshotCommand::later, demo.store(), kDemoMain));
        demo.drain();
        QVERIFY(BoardSnapshotCommands::perform(BoardSnapshotCommand::apply, demo.store(), kDemoMain));
        demo.drain();
        board = demo.store().state(kDemoMain).board();
        // With no snapshot on display the board is the current one again. The section that was
        // deleted is back on it, not merely visible in an old state.
        QVERIFY(!board->snapshot);
        QVERIFY(demo.boardHasSection(QStringLiteral("Question")));
        // Applying a snapshot is an edit like others: it can be undone, and there is nothing to
        // redo after it.
        QVERIFY(board->undo && board->undo->canUndo && !board->undo->canRedo);
        QCOMPARE(demo.failure(), QString());
    }

    // Tidy's report says what it removed from the board, and the board has
    // lost exactly that; a second tidy finds nothing to remove.
    void tidyReportMatchesTheBoard()
    {
        DemoRig demo;
        demo.open(kDemoMain);
        QVERIFY(demo.boardHasSection(QStringLiteral("Question")));
        demo.store().pressExtra(kDemoMain, QStringLiteral("cleanup"));
        demo.drain();
        // The tidy run takes kExtrasRunMs of virtual time, so the clock has to move before a
        // report can be there.
        demo.clock.advance(FixtureMessageSource::kExtrasRunMs);
        demo.drain();
        std::optional<BoardView> board = demo.store().state(kDemoMain).board();
        // Each level is optional, and this line checks all of them before the ones below read
        // through them.
        QVERIFY(board && board->extras && board->extras->tidy);
        QCOMPARE(board->extras->tidy->state, ExtraRunState::done);
        QVERIFY(board->extras->tidy->text->contains(QStringLiteral("section \"Question\"")));
        QVERIFY(!demo.boardHasSection(QStringLiteral("Question")));
        // The report names a single section, so these three must have survived. This is the other
        // half of the match between report and board.
        for (const QString &kept : { QStringLiteral("Plan"), QStringLiteral("Pick one"), QStringLiteral("Try it") })
            QVERIFY2(demo.boardHasSection(kept), qPrintable(kept));

        demo.store().pressExtra(kDemoMain, QStringLiteral("cleanup-again"));
        demo.drain();
        demo.clock.advance(FixtureMessageSource::kExtrasRunMs);
        demo.drain();
        board = demo.store().state(kDemoMain).board();
        // The full text is compared, since the second report must not repeat what the first run
        // removed.
        QCOMPARE(
            board->extras->tidy->text, std::optional<QString>(QStringLiteral("Nothing to remove: the board is tidy.")));
    }

    // A prompt sent in the middle of a turn waits in the session's queue, as
    // with a server, behind what waited already, and runs when the turn ends
    // (before, the demo answered it at once and never showed a queue).
    void promptsSentInATurnWaitForItsEnd_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("byPermission"); // else an interrupt ends the turn
        // The two rows cover both ways in which a turn can end here. In both the session is busy
        // from the start, so no prompt is needed to open the turn.
        QTest::newRow("a working session, interrupted") << kDemoMain << false;
        QTest::newRow("a session asking, answered") << kDemoAsks << true;
    }
    void promptsSentInATurnWaitForItsEnd()
    {
        QFETCH(QString, id);
        QFETCH(bool, byPermission);
        DemoRig demo;
        demo.open(id);
        // Two prompts instead of one, so that their order in the queue can be checked and not just
        // that they wait.
        const QStringList sent { QStringLiteral("Make it blue"), QStringLiteral("And a little larger") };
        for (const QString &text : sent)
            QVERIFY(demo.store().send(AppToServer { AppToServer::Prompt { id, {}, text, {}, {} } }));
        demo.drain();
        // Fetches the chat anew on each call. Its iterator may be compared with the end of `chat`
        // or `after` only because both stand for the same list and no events are handled in
        // between.
        const auto find = [&](const QString &text) {
            const QList<ChatItem> &chat = demo.store().state(id).chat();
            return std::find_if(chat.cbegin(), chat.cend(), [&](const ChatItem &item) { return item.text == text; });
        };
        const QList<ChatItem> &chat = demo.store().state(id).chat();
        for (const QString &text : sent) {
            QVERIFY2(find(text) != chat.cend(), qPrintable(text));
            QVERIFY2(find(text)->queued.value_or(false), qPrintable(text));
        }
        // Two queued prompts must be two items with ids of their own, or a later change to one
        // would hit the other as well.
        QVERIFY(find(sent[0])->id != find(sent[1])->id);
        QVERIFY(demo.info(id)->status != SessionStatus::idle);
        QCOMPARE(demo.failure(), QString());

        if (byPermission)
            answerPermission(demo, true);
        else
            demo.store().send(AppToServer { AppToServer::Interrupt { id } });
        demo.drain();
        // Looked up again after the turn has ended and the events are handled; iterators from
        // before that point must not be used any more.
        const QList<ChatItem> &after = demo.store().state(id).chat();
        for (const QString &text : sent) {
            QVERIFY2(find(text) != after.cend(), qPrintable(text));
            QVERIFY2(!find(text)->queued.value_or(false), qPrintable(text));
        }
        // Iterators into one list compare by position, so this checks the order in the chat. For
        // kDemoMain the full order is the prompt that was waiting from the start, then "Make it
        // blue", then "And a little larger".
        QVERIFY(find(sent[0]) < find(sent[1]));
        if (id == kDemoMain)
            QVERIFY(find(kQueuedPrompt) < find(sent[0])); // what waited before goes first
        QCOMPARE(after.last().kind, ChatItemKind::claude);
        // Nothing may be left waiting. Items that were taken back can still carry the queued mark,
        // so they are left out of the count.
        QVERIFY(std::none_of(after.cbegin(), after.cend(),
            [](const ChatItem &item) { return item.queued.value_or(false) && !item.removed.value_or(false); }));
        QCOMPARE(demo.info(id)->status, SessionStatus::idle);
        QCOMPARE(demo.failure(), QString());
    }

    // A send leaves the session with a prompt cache written at its reply.
    void sendWarmsThePromptCache()
    {
        DemoRig demo;
        demo.open(kDemoIdle);
        const std::optional<SessionInfo> before = demo.info(kDemoIdle);
        QVERIFY(before && before->cacheTouchedAt);
        // Times are in milliseconds and the lifetime is in seconds, hence the factor of 1000. A
        // lifetime of 300 s, for example, would add 300,000 ms.
        QVERIFY(*before->cacheTouchedAt + *before->cacheTtlSeconds * 1000.0 < kDemoNow); // cold before
        QVERIFY(
            demo.store().send(AppToServer { AppToServer::Prompt { kDemoIdle, {}, QStringLiteral("Go on"), {}, {} } }));
        demo.drain();
        const std::optional<SessionInfo> after = demo.info(kDemoIdle);
        QVERIFY(after && after->cacheTouchedAt && after->cacheTtlSeconds);
        // The virtual clock starts at kDemoNow and is not moved in this test, so a time from the
        // fixtures would lie below it and fail.
        QVERIFY(*after->cacheTouchedAt >= kDemoNow);
        // The cache must have more than a minute left, which excludes one that is about to run out
        // as the reply arrives.
        QVERIFY(*after->cacheTouchedAt + *after->cacheTtlSeconds * 1000.0 > kDemoNow + 60'000);
        // The reply is the moment that counts, not the send, so both times must be the same.
        QCOMPARE(after->lastReplyAt, after->cacheTouchedAt);
    }

    // Each folder has its own past sessions, dated like the other fixtures.
    void pastSessionsBelongToTheFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("titles");
        // The titles are compared in order, so the row also fixes which session comes first.
        QTest::newRow("demo-app") << kDemoAppFolder
                                  << QStringList { "Add dark mode to the settings page", "Fix the folder list" };
        // The build scripts' move is also a listed session, active yesterday.
        QTest::newRow("board-notes") << kBoardNotesFolder
                                     << QStringList { "Move the build scripts into tools/", "Sort the notes by date" };
        // A folder without past sessions answers with an empty list and not with an error.
        QTest::newRow("Documents") << QStringLiteral("/Users/fixture/Documents") << QStringList {};
    }
    void pastSessionsBelongToTheFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, titles);
        DemoRig demo;
        const std::shared_ptr<WorkspaceAPI> api = demo.store().workspaceAPI();
        const QList<PastSession> past = await(api->pastSessions(folder));
        QStringList got;
        // The bound used below is 120 days, or 10,368,000,000 ms. That does not fit a 32-bit
        // integer, so the length of a day is written as a double there.
        for (const PastSession &session : past) {
            got.append(session.title);
            // Moved with the fixtures: within the last few months of the demo's today.
            QVERIFY2(session.updatedAt > kDemoNow - 120 * 86'400'000.0 && session.updatedAt <= kDemoNow,
                qPrintable(session.title));
        }
        QCOMPARE(got, titles);
    }

    // "Open in File Manager" (or any other editor) on a demo folder tells the
    // user why nothing opened: the demo's folders are samples.
    void openingADemoFolderSaysWhyNothingOpens()
    {
        DemoRig demo;
        await(FolderEditorActions::open(kDemoAppFolder, FolderEditor::finder, &demo.store()));
        // Here an error is the right answer, so `failure()` is compared with the exact message and
        // not with an empty string.
        QCOMPARE(demo.failure(),
            QStringLiteral("Nothing to open: the demo's folders are samples, not folders on this computer"));
    }

    // The demo's conversation search finds what its chats and board say, as a
    // server's does: prompts and replies with their items, the board's current
    // text, in any case; a word they do not hold finds nothing; the limit caps
    // the hits sent, not those counted.
    void conversationSearchFindsWhatTheChatsSay()
    {
        DemoRig demo;
        const std::shared_ptr<SessionsAPI> api = demo.store().api();
        // Asked in capitals although the snippets are checked in any case, which shows that the
        // search ignores case. The query must still come back just as it was typed.
        const ConversationSearchResults found = await(api->search(QStringLiteral("PALETTE"), 30, nullptr));
        QCOMPARE(found.query, QStringLiteral("PALETTE"));
        const auto main = std::find_if(found.sessions.cbegin(), found.sessions.cend(),
            [](const ConversationSearchSession &s) { return s.sessionId == kDemoMain; });
        QVERIFY(main != found.sessions.cend());
        QVERIFY(main->hitCount >= 2);
        // Sent and counted hits agree because the limit of 30 is not reached. The search with a
        // limit of 1 further down shows them drifting apart.
        QCOMPARE(main->hits.size(), main->hitCount);
        // The search itself does not need the session to be open. It is opened so that each hit
        // can be compared with the item it points to.
        demo.open(kDemoMain);
        const QList<ChatItem> &chat = demo.store().state(kDemoMain).chat();
        for (const ConversationSearchHit &hit : main->hits) {
            QVERIFY2(hit.snippet.contains(QStringLiteral("palette"), Qt::CaseInsensitive), qPrintable(hit.snippet));
            QVERIFY(!hit.snippet.contains(u'\n'));
            // A hit on the board belongs to no chat item, so the checks on item, kind and time do
            // not apply to it.
            if (hit.kind == ConversationSearchHitKind::board) {
                QVERIFY(hit.isCurrentBoard());
                continue;
            }
            // Any hit off the board must lead to a real item, since following a result means
            // jumping there. What a person wrote is a prompt and everything else counts as a
            // reply.
            QVERIFY(hit.itemId);
            const auto item
                = std::find_if(chat.cbegin(), chat.cend(), [&](const ChatItem &i) { return i.id == *hit.itemId; });
            QVERIFY(item != chat.cend());
            QCOMPARE(hit.kind,
                item->kind == ChatItemKind::person ? ConversationSearchHitKind::prompt
                                                   : ConversationSearchHitKind::reply);
            QCOMPARE(hit.at, item->at);
        }
        QVERIFY(await(api->search(QStringLiteral("zqxjv"), 30, nullptr)).sessions.isEmpty());
        const ConversationSearchResults capped = await(api->search(QStringLiteral("palette"), 1, nullptr));
        // Summed over all sessions, because the limit holds for the whole answer and not for each
        // session.
        qsizetype sent = 0;
        for (const ConversationSearchSession &session : capped.sessions)
            sent += session.hits.size();
        QCOMPARE(sent, 1);
        // Only one hit is sent, yet the count still tells how many there are, so a list can say
        // that there is more to see.
        QCOMPARE(capped.sessions.first().hitCount, found.sessions.first().hitCount);
    }

    // A past session the demo also lists (the same work in the same folder) reads as
    // recent as that session.
    void pastSessionsReadTheirListedSessionsRecency()
    {
        DemoRig demo;
        const std::shared_ptr<WorkspaceAPI> api = demo.store().workspaceAPI();
        const QList<PastSession> past = await(api->pastSessions(kDemoAppFolder));
        QVERIFY(!past.isEmpty());
        const std::optional<SessionInfo> listed = demo.info(kDemoMain);
        // The title ties the two records together. Without it the comparison of times could pass
        // or fail on unrelated sessions.
        QVERIFY(listed && listed->title == past.first().title);
        QCOMPARE(past.first().updatedAt, listed->updatedAt);
    }

    // A delete on the board leaves the side thread with the section it hangs on; when
    // that section goes, the thread is listed above the blocks, under no other.
    void sideThreadStaysWithItsSection_data()
    {
        QTest::addColumn<qint64>("block"); // the block deleted
        QTest::addColumn<bool>("keepsPlan");
        // The thread hangs on "Plan" in block 1. Deleting block 0 moves that section up by one, so
        // the anchor has to follow from 1 to 0; deleting block 3 changes nothing before it.
        QTest::newRow("a block above it") << qint64(0) << true;
        QTest::newRow("a block below it") << qint64(3) << true;
        // With its section gone the thread remains but has no anchor.
        QTest::newRow("its own section") << qint64(1) << false;
    }
    void sideThreadStaysWithItsSection()
    {
        QFETCH(qint64, block);
        QFETCH(bool, keepsPlan);
        const BoardTarget target { BoardTarget::Block { block } };
        DemoRig demo;
        demo.open(kDemoMain);
        // Reads the title of the section the thread hangs on. Having no anchor gives nothing, and
        // a block without a section gives an empty string. The two texts in parentheses stand for
        // states that must not occur, so that a lost thread or a stale index is not mistaken for a
        // thread without an anchor.
        const auto threadSection = [&]() -> std::optional<QString> {
            const std::optional<BoardView> &board = demo.store().state(kDemoMain).board();
            if (!board || !board->extras || board->extras->threads.size() != 1)
                return QStringLiteral("(no thread)");
            const std::optional<ThreadAnchor> &anchor = board->extras->threads.first().anchor;
            if (!anchor)
                return std::nullopt;
            // The index is tested first because `at` must not be called outside the list. A stale
            // anchor then shows up as a readable value in the comparison.
            if (anchor->block < 0 || anchor->block >= board->blocks.size())
                return QStringLiteral("(outside the board)");
            for (const SegmentView &segment : board->blocks.at(anchor->block).segments) {
                if (const auto *section = std::get_if<SegmentView::Section>(&segment.value))
                    return section->title;
            }
            return QString();
        };
        // Fixes the starting point, so the comparison after the delete tells what the delete did.
        QCOMPARE(threadSection(), std::optional<QString>(QStringLiteral("Plan")));
        demo.store().deleteFromBoard(kDemoMain, target);
        demo.drain();
        QCOMPARE(demo.boardHasSection(QStringLiteral("Plan")), keepsPlan);
        QCOMPARE(threadSection(), keepsPlan ? std::optional<QString>(QStringLiteral("Plan")) : std::nullopt);
        QCOMPARE(demo.failure(), QString());
    }

    // The routines' last and next runs stand where their schedules put them around the
    // demo's today, and the runs of the daily routine keep a day apart.
    void routineTimesFollowTheirSchedules()
    {
        DemoRig demo;
        const QList<RoutineInfo> &routines = demo.store().routines();
        // Gives a copy of the routine, or nothing if the id is unknown, so the checks below do not
        // depend on the order of the list.
        const auto routine = [&](const QString &id) {
            const auto it
                = std::find_if(routines.cbegin(), routines.cend(), [&id](const RoutineInfo &r) { return r.id == id; });
            return it == routines.cend() ? std::optional<RoutineInfo>() : std::optional<RoutineInfo>(*it);
        };
        const std::optional<RoutineInfo> nightly = routine(QStringLiteral("nightly-deps"));
        QVERIFY(nightly && nightly->lastRun && nightly->nextRunAt);
        // The stored times are milliseconds held as doubles. They are turned into local time, so
        // the 3:00 and 9:00 below are hours on the clock of the machine running the test.
        const QDateTime last = QDateTime::fromMSecsSinceEpoch(qint64(nightly->lastRun->at));
        const QDateTime next = QDateTime::fromMSecsSinceEpoch(qint64(*nightly->nextRunAt));
        QCOMPARE(last.time(), QTime(3, 0));
        QCOMPARE(next.time(), QTime(3, 0));
        QVERIFY(nightly->lastRun->at <= kDemoNow && *nightly->nextRunAt > kDemoNow);
        // Compares calendar dates and not a distance of 24 hours, so a change to or from summer
        // time in that night does no harm.
        QCOMPARE(last.date().addDays(1), next.date());
        // Its runs are the sessions it started, the latest at the last run, the one
        // before a day earlier.
        QCOMPARE(nightly->lastRun->sessionId, std::optional<QString>(kDemoNightly));
        QCOMPARE(demo.info(kDemoNightly)->createdAt, nightly->lastRun->at);
        const std::optional<SessionInfo> before = demo.info(QStringLiteral("e5a8c3f0-6b1d-4e97-8c24-9d0f7a3b5e16"));
        QVERIFY(before && before->routine);
        // `addDays` keeps the time of day. Taking off 86,400,000 ms instead would miss 3:00 by an
        // hour when the clocks change between the two runs.
        QCOMPARE(before->createdAt, double(last.addDays(-1).toMSecsSinceEpoch()));
        const std::optional<RoutineInfo> weekly = routine(QStringLiteral("weekly-tidy"));
        QVERIFY(weekly && weekly->nextRunAt && *weekly->nextRunAt > kDemoNow);
        const QDateTime weeklyNext = QDateTime::fromMSecsSinceEpoch(qint64(*weekly->nextRunAt));
        // The weekly routine is checked by weekday and hour, because its exact date depends on
        // where the demo's today falls in the week.
        QCOMPARE(weeklyNext.date().dayOfWeek(), int(Qt::Monday));
        QCOMPARE(weeklyNext.time(), QTime(9, 0));
    }
};

HALVERY_TEST(DemoActionsTest);
#include "tst_demoactions.moc"
