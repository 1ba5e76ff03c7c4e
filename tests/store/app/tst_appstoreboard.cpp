// Board actions, board and panel handlers, pending board deletes and the
// board lines the user has seen, in virtual time over a scripted source.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;
using A = AppToServer;
using BoardAction = std::function<void(AppStore &)>;
// Lets a QTest column hold a std::function, so that a data row can carry the call to make.
Q_DECLARE_METATYPE(BoardAction)

namespace {

// "# Plan" / two todos / "end": todos on lines 1 and 2.
BoardView todoBoard(double updatedAt = 10)
{
    BoardView b;
    b.id = QStringLiteral("s");
    // Serves as the version of the board: a reported seen line carries this number back.
    b.updatedAt = updatedAt;
    b.text = QStringLiteral("# Plan\n- [ ] one\n- [ ] two\nend");
    b.todos = { TodoItem { QStringLiteral("one"), TodoState::pending, 1 },
        TodoItem { QStringLiteral("two"), TodoState::pending, 2 } };
    b.blocks = { BoardBlock { 0, {} } };
    return b;
}

// The server's board once the first todo is gone.
BoardView todoBoardWithoutOne(double updatedAt = 20)
{
    BoardView b = todoBoard(updatedAt);
    b.text = QStringLiteral("# Plan\n- [ ] two\nend");
    b.todos = { TodoItem { QStringLiteral("two"), TodoState::pending, 1 } };
    return b;
}

McpServerInfo mcpServer(const QString &name)
{
    McpServerInfo info;
    info.name = name;
    return info;
}

BoardTarget todoAt(qint64 line)
{
    return BoardTarget { BoardTarget::Todo { line } };
}

// Starts online with session s listed and an empty record of sent messages. The board and error
// helpers drain at once, so their effect can be checked on the next line.
struct BoardFixture : StoreFixture
{
    BoardFixture()
    {
        store->start();
        goOnline();
        source.yield(M { M::Sessions { { sampleInfo("s") } } });
        drain();
        source.sent.clear();
    }
    SessionState &st() { return store->state("s"); }
    void board(const BoardView &b)
    {
        source.yield(M { M::Board { b } });
        drain();
    }
    void error(const QString &message)
    {
        // The error names session s, so it goes through the handling of session errors.
        source.yield(M { M::Error { message, QStringLiteral("s") } });
        drain();
    }
};

} // namespace

// Every test builds its own fixture. Messages from the source need a drain to be applied, while
// the store's timers fire within clock.advance, so tests of time-outs and pauses check right after
// advancing.
class AppStoreBoardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ------------------------------------------------ what each action sends

    void actionsSendTheirMessages_data()
    {
        QTest::addColumn<BoardAction>("action");
        // The exact messages in the order sent, the action itself before its usage count.
        QTest::addColumn<QList<AppToServer>>("expected");
        using Action = BoardAction;
        const QString s = QStringLiteral("s");
        // QTest wants the exact column type for each value of a row. The parameters turn the
        // lambda and the braced list into those types before they are streamed.
        auto row = [](const char *name, Action action, QList<AppToServer> expected) {
            QTest::newRow(name) << action << expected;
        };
        // The first press and its "-again" form count as the same feature, here and for cleanup
        // below.
        row("press explain counts a tl;dr", [](AppStore &a) { a.pressExtra("s", "explain"); },
            { A { A::BoardPress { s, "explain" } }, A { A::FeatureUsed { "board.tldr" } } });
        row("press explain-again counts a tl;dr", [](AppStore &a) { a.pressExtra("s", "explain-again"); },
            { A { A::BoardPress { s, "explain-again" } }, A { A::FeatureUsed { "board.tldr" } } });
        row("press cleanup counts a tidy", [](AppStore &a) { a.pressExtra("s", "cleanup"); },
            { A { A::BoardPress { s, "cleanup" } }, A { A::FeatureUsed { "board.tidy" } } });
        row("press cleanup-again counts a tidy", [](AppStore &a) { a.pressExtra("s", "cleanup-again"); },
            { A { A::BoardPress { s, "cleanup-again" } }, A { A::FeatureUsed { "board.tidy" } } });
        // A key outside the explain and cleanup pairs is sent as it is, with no usage message.
        row("press another key counts nothing", [](AppStore &a) { a.pressExtra("s", "t-1-summary"); },
            { A { A::BoardPress { s, "t-1-summary" } } });
        row("side question counts a btw", [](AppStore &a) { a.sendExtraInput("s", "btw-input", "why?"); },
            { A { A::BoardInput { s, "btw-input", "why?" } }, A { A::FeatureUsed { "board.btw" } } });
        row("super side question counts a btw",
            [](AppStore &a) { a.sendExtraInput("s", "super-btw-input", "how?"); },
            { A { A::BoardInput { s, "super-btw-input", "how?" } }, A { A::FeatureUsed { "board.btw" } } });
        row("follow-up input counts nothing",
            [](AppStore &a) { a.sendExtraInput("s", "t-7-follow-up", "more"); },
            { A { A::BoardInput { s, "t-7-follow-up", "more" } } });
        // The store has no board here, and the delete goes out all the same.
        row("delete without a board", [](AppStore &a) { a.deleteFromBoard("s", BoardTarget { BoardTarget::Progress {} }); },
            { A { A::BoardDelete { s, BoardTarget { BoardTarget::Progress {} } } } });
        row("reconnect an MCP server", [](AppStore &a) { a.reconnectMCPServer("s", "github"); },
            { A { A::McpReconnect { s, "github" } } });
        row("open the MCP panel asks for the list", [](AppStore &a) { a.openMCPServers("s"); },
            { A { A::McpServersGet { s } } });
        row("open the hooks panel asks for the listing", [](AppStore &a) { a.openHooks("s"); },
            { A { A::HooksListingGet { s } } });
        // The expected prompt has nothing but the session and one pick with an empty comment, as
        // the draft was empty.
        A::Prompt pick;
        pick.id = s;
        pick.picks = { Pick { "Yes", "" } };
        row("a pick on an empty draft is a prompt of that pick", [](AppStore &a) { a.sendPick("s", "Yes"); },
            { A { pick } });
        // The last two rows change local state alone, so their expected list is empty.
        row("insert a command sends nothing", [](AppStore &a) { a.insertCommand("s", "/compact"); }, {});
        row("fold a hooks row sends nothing", [](AppStore &a) { a.toggleHookRow("s", "PreToolUse"); }, {});
    }

    void actionsSendTheirMessages()
    {
        QFETCH(BoardAction, action);
        QFETCH(QList<AppToServer>, expected);
        BoardFixture f;
        action(*f.store);
        // Compares the whole list, so a message too many or in the wrong order fails as well.
        QCOMPARE(f.source.sent, expected);
    }

    void readOnlyStoreChangesNothing()
    {
        BoardFixture f;
        f.board(todoBoard());
        f.goOffline();
        // Goes around setState, so the store still believes it is offline. Otherwise the source
        // would turn every message down itself and the empty list would say nothing about the
        // store's own check.
        f.source.online = true; // anything the store tried to send would show
        f.source.sent.clear();
        f.store->pressExtra("s", "explain");
        f.store->sendPick("s", "Yes");
        f.store->reconnectMCPServer("s", "github");
        f.store->deleteFromBoard("s", todoAt(1));
        QVERIFY(f.source.sent.isEmpty());
        QVERIFY(f.st().pendingBoardDeletes().isEmpty());
        QVERIFY(f.st().draftPicks().isEmpty());
        QVERIFY(f.st().mcp().reconnecting.isEmpty());
        // A side question still goes out, without the usage count.
        f.store->sendExtraInput("s", "btw-input", "q");
        // In the rows above the same input also sent a usage count; offline that second message is
        // left out.
        QCOMPARE(f.source.sentTypes(), QStringList { "board.input" });
    }

    // ------------------------------------------------ picks

    void pickJoinsTheDraftAndKeepsAnEarlierComment()
    {
        BoardFixture f;
        // The draft already holds the pick that is about to be sent, with a comment typed to it.
        // Sending it again must neither add a second one nor blank the comment.
        f.st().setDraftPicks({ Pick { "Yes", "but quickly" } });
        f.st().setDraftText(QStringLiteral("  and also this \n"));
        f.store->sendPick("s", "Yes");
        const QList<A::Prompt> sent = f.source.sentOf<A::Prompt>();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().picks, (QList<Pick> { Pick { "Yes", "but quickly" } }));
        // The draft text goes along, with the white space at both ends removed.
        QCOMPARE(sent.first().text, QStringLiteral("and also this"));
        // The pick went out through the send road: the composer is empty
        // again, so the next pick goes alone.
        QVERIFY(f.st().draftPicks().isEmpty());
        QVERIFY(f.st().draftText().isEmpty());
        f.store->sendPick("s", "No");
        QCOMPARE(f.source.sentOf<A::Prompt>().last().picks, (QList<Pick> { Pick { "No", "" } }));
    }

    void pickIsRefusedForEndedSessionsAndWhileUploading()
    {
        BoardFixture f;
        // Without a ChatFile the file counts as still uploading, and a prompt sent now would go
        // without it.
        f.st().setDraftFiles({ DraftFile { "f1", "a.txt", 3, std::nullopt } });
        f.store->sendPick("s", "Yes");
        QVERIFY(f.source.sent.isEmpty());
        // The record is 100 seconds newer than the listed one from sampleInfo.
        SessionInfo ended = sampleInfo("s", 1'700'000'100'000.0);
        ended.status = SessionStatus::ended;
        f.source.yield(M { M::Session { ended } });
        f.drain();
        f.source.sent.clear();
        // Takes the upload away, so the ended session is the one reason left to refuse.
        f.st().setDraftFiles({});
        f.store->sendPick("s", "Yes");
        QVERIFY(f.source.sentOf<A::Prompt>().isEmpty());
        // A session that is not listed is not refused.
        f.store->sendPick("other", "Yes");
        QCOMPARE(f.source.sentOf<A::Prompt>().size(), 1);
    }

    // ------------------------------------------------ panels

    void panelsOpenFreshAndKeepAnOpenPanel()
    {
        BoardFixture f;
        // A panel that is not shown, with leftovers from an earlier use.
        MCPServersState stale;
        stale.servers = QList<McpServerInfo> { mcpServer("old") };
        stale.reconnectErrors.insert("old", "gone");
        f.st().setMcp(stale);
        f.store->openMCPServers("s");
        QVERIFY(f.st().mcp().isShown);
        // Opening a closed panel starts over: the old errors are gone and a new list is being
        // loaded.
        QVERIFY(f.st().mcp().reconnectErrors.isEmpty());
        QVERIFY(f.st().mcp().isLoading);
        // Open again: the list and the errors stay, the failure goes.
        MCPServersState open = f.st().mcp();
        open.servers = QList<McpServerInfo> { mcpServer("github") };
        open.reconnectErrors.insert("github", "timeout");
        open.failure = "broken";
        f.st().setMcp(open);
        // The panel is shown this time, so the call refreshes it in place.
        f.store->openMCPServers("s");
        QCOMPARE(f.st().mcp().reconnectErrors.value("github"), QStringLiteral("timeout"));
        QVERIFY(f.st().mcp().servers);
        QVERIFY(!f.st().mcp().failure);

        f.store->openHooks("s");
        QVERIFY(f.st().hooks().isShown);
        // One row is unfolded at a time: a opens, b takes its place, and b pressed again folds it.
        f.store->toggleHookRow("s", "a");
        QCOMPARE(f.st().hooks().expandedRow, std::optional<QString>("a"));
        f.store->toggleHookRow("s", "b");
        QCOMPARE(f.st().hooks().expandedRow, std::optional<QString>("b"));
        f.store->toggleHookRow("s", "b");
        QCOMPARE(f.st().hooks().expandedRow, std::nullopt);
    }

    void reconnectPressedTwiceSendsOnce()
    {
        BoardFixture f;
        f.store->openMCPServers("s");
        // Opening the panel asked for the list; that message is not part of the count.
        f.source.sent.clear();
        f.store->reconnectMCPServer("s", "github");
        // The server is still marked as reconnecting, so this press is dropped.
        f.store->reconnectMCPServer("s", "github");
        QCOMPARE(f.source.sentOf<A::McpReconnect>().size(), 1);
        // The answer ends the reconnect; a later press goes out again.
        f.source.yield(M { M::McpServers { "s", {}, McpReconnectResult { "github", std::nullopt } } });
        f.drain();
        f.store->reconnectMCPServer("s", "github");
        QCOMPARE(f.source.sentOf<A::McpReconnect>().size(), 2);
    }

    void panelAnswersReachOnlyShownPanels()
    {
        BoardFixture f;
        const QList<McpServerInfo> servers { mcpServer("github") };
        f.source.yield(M { M::McpServers { "s", servers, std::nullopt } });
        f.source.yield(M { M::HooksListing { "s", HooksListing {} } });
        f.drain();
        // Both answers came while the panels were closed, so they were dropped and not kept for a
        // later opening.
        QVERIFY(!f.st().mcp().servers);
        QVERIFY(!f.st().hooks().listing);

        f.store->openMCPServers("s");
        f.store->openHooks("s");
        f.store->reconnectMCPServer("s", "github");
        f.store->reconnectMCPServer("s", "slack");
        // Each result ends the reconnect of the server it names. The later success of slack must
        // not wipe the error kept for github.
        f.source.yield(M { M::McpServers { "s", servers, McpReconnectResult { "github", QStringLiteral("refused") } } });
        f.source.yield(M { M::McpServers { "s", servers, McpReconnectResult { "slack", std::nullopt } } });
        f.source.yield(M { M::HooksListing { "s", HooksListing {} } });
        f.drain();
        QCOMPARE(f.st().mcp().servers, std::optional<QList<McpServerInfo>>(servers));
        QVERIFY(!f.st().mcp().isLoading);
        QVERIFY(f.st().mcp().reconnecting.isEmpty());
        QCOMPARE(f.st().mcp().reconnectErrors, (QHash<QString, QString> { { "github", "refused" } }));
        QVERIFY(f.st().hooks().listing);
        QVERIFY(!f.st().hooks().isLoading);
    }

    // ------------------------------------------------ errors for a session

    void errorGoesToTheFirstThingWaiting()
    {
        // An idle MCP panel does not take the error: it becomes the session's.
        {
            BoardFixture f;
            // Shown, but neither loading nor reconnecting, so the panel waits for nothing.
            MCPServersState shown;
            shown.isShown = true;
            f.st().setMcp(shown);
            f.error("boom");
            QCOMPARE(f.store->sessionError("s"), std::optional<QString>("boom"));
            QVERIFY(!f.st().mcp().failure);
        }
        // A reconnecting panel takes it.
        {
            BoardFixture f;
            f.store->openMCPServers("s");
            // Ends the loading that opening began, so the reconnect is what the panel is waiting
            // for when the error comes.
            f.source.yield(M { M::McpServers { "s", {}, std::nullopt } });
            f.drain();
            f.store->reconnectMCPServer("s", "github");
            f.error("no such server");
            QCOMPARE(f.st().mcp().failure, std::optional<QString>("no such server"));
            // The error does not say which server it is about, so the panel stops waiting
            // altogether.
            QVERIFY(f.st().mcp().reconnecting.isEmpty());
            QCOMPARE(f.store->sessionError("s"), std::nullopt);
        }
        // A loading hooks panel takes it.
        {
            BoardFixture f;
            f.store->openHooks("s");
            // The hooks panel has been loading since it was opened, so the error counts as the
            // answer to that request.
            f.error("hooks failed");
            QCOMPARE(f.st().hooks().failure, std::optional<QString>("hooks failed"));
            QVERIFY(!f.st().hooks().isLoading);
            QCOMPARE(f.store->sessionError("s"), std::nullopt);
        }
        // An unconfirmed prompt goes back into the composer.
        {
            BoardFixture f;
            // A prompt that was sent but not yet confirmed, together with the preview shown for
            // it. The error must clear both, or the text would show twice: in the composer and as
            // pending.
            f.st().setUnconfirmedSend(UnconfirmedSend { SendCall { SendCall::Prompt { {}, "fix it", {}, {} } }, 1, {} });
            f.st().setPendingSend(PendingSendPreview { "fix it", 1, {} });
            f.error("session is busy");
            QCOMPARE(f.st().draftText(), QStringLiteral("fix it"));
            // The reason is shown with the composer's failure, so the session error below stays
            // empty.
            QCOMPARE(f.st().sendFailure(), std::optional<QString>("Not sent: session is busy"));
            QVERIFY(!f.st().unconfirmedSend());
            QVERIFY(!f.st().pendingSend());
            QCOMPARE(f.store->sessionError("s"), std::nullopt);
        }
    }

    // ------------------------------------------------ board handlers

    void boardMarksTheSessionLoadedAndLive()
    {
        BoardFixture f;
        f.board(todoBoard());
        // The store keeps two boards: serverBoard as the server sent it, and board as shown, with
        // pending deletes taken out. With no delete pending they are equal.
        QCOMPARE(f.st().serverBoard(), std::optional<BoardView>(todoBoard()));
        QCOMPARE(f.st().board(), std::optional<BoardView>(todoBoard()));
        QVERIFY(f.st().isBoardLoaded());
        QVERIFY(f.st().isLoaded());
        QVERIFY(f.store->sessionSync("s").isLiveData);

        f.source.yield(M { M::BoardNone { "s" } });
        f.drain();
        // The shown board goes away, yet the session still counts as loaded: no board is an answer
        // too.
        QVERIFY(!f.st().board());
        QVERIFY(f.st().serverBoard()); // kept for the next board
        QVERIFY(f.st().isBoardLoaded());
    }

    void boardSessionReferenceFollowsTheBoard()
    {
        BoardFixture f;
        BoardView b = todoBoard();
        b.sessionRef = QStringLiteral("ref-1");
        f.board(b);
        QCOMPARE(f.store->sessionSync("s").knownSessionRef, std::optional<QString>("ref-1"));
        // The reference is present but holds an empty string, which clears the known one just as a
        // missing reference does below.
        b.sessionRef = QString();
        f.board(b);
        QCOMPARE(f.store->sessionSync("s").knownSessionRef, std::nullopt);
        // Sets a reference again, so that the reset after it has something to clear.
        b.sessionRef = QStringLiteral("ref-2");
        f.board(b);
        b.sessionRef.reset();
        f.board(b);
        QCOMPARE(f.store->sessionSync("s").knownSessionRef, std::nullopt);
    }

    // ------------------------------------------------ pending deletes

    void deleteHidesAtOnceAndTheServerBoardEndsIt()
    {
        BoardFixture f;
        f.board(todoBoard());
        f.store->deleteFromBoard("s", todoAt(1));
        QCOMPARE(f.source.sent, (QList<AppToServer> { A { A::BoardDelete { "s", todoAt(1) } } }));
        QCOMPARE(f.st().pendingBoardDeletes().size(), 1);
        QCOMPARE(f.st().board()->text, QStringLiteral("# Plan\n\n- [ ] two\nend"));
        QCOMPARE(f.st().serverBoard(), std::optional<BoardView>(todoBoard()));

        // A newer board that still has the todo keeps it hidden.
        f.clock.advance(4000);
        // Version 15 is newer than 10 but was written without the delete, so the delete stays
        // pending and is applied to this board as well.
        f.board(todoBoard(15));
        QCOMPARE(f.st().pendingBoardDeletes().size(), 1);
        QCOMPARE(f.st().board()->todos.size(), 1);
        QCOMPARE(f.st().serverBoard()->todos.size(), 2);

        // The board without it ends the delete and its time-out.
        f.board(todoBoardWithoutOne());
        QVERIFY(f.st().pendingBoardDeletes().isEmpty());
        QCOMPARE(f.store->boardDeleteTimeoutCount("s"), 0);
        QCOMPARE(f.st().board(), std::optional<BoardView>(todoBoardWithoutOne()));
        // Far past the time-out. Had the timer outlived the delete, it would now report an error
        // for a delete that worked.
        f.clock.advance(20'000);
        QCOMPARE(f.store->sessionError("s"), std::nullopt);
    }

    void unconfirmedDeletesTimeOutOneByOne()
    {
        BoardFixture f;
        f.board(todoBoard());
        f.store->deleteFromBoard("s", todoAt(1));
        f.clock.advance(3000);
        f.store->deleteFromBoard("s", todoAt(2));
        QCOMPARE(f.st().board()->todos.size(), 0);
        QCOMPARE(f.store->boardDeleteTimeoutCount("s"), 2);

        f.clock.advance(7000);
        QCOMPARE(f.st().pendingBoardDeletes().size(), 1);
        QCOMPARE(f.st().board()->todos, (QList<TodoItem> { todoBoard().todos.first() }));
        QCOMPARE(f.store->sessionError("s"), std::optional<QString>("The board did not change after the delete"));

        // 13 seconds in all, which is 10 after the second delete, so it is given up too.
        f.clock.advance(3000);
        QVERIFY(f.st().pendingBoardDeletes().isEmpty());
        QCOMPARE(f.st().board(), std::optional<BoardView>(todoBoard()));
    }

    // With no board there is nothing to hide, so no delete is kept pending and no time-out is
    // started. The 20 seconds at the end show that no error follows.
    void deleteWithoutABoardOnlySends()
    {
        BoardFixture f;
        f.store->deleteFromBoard("s", todoAt(1));
        QCOMPARE(f.source.sentTypes(), QStringList { "board.delete" });
        QVERIFY(f.st().pendingBoardDeletes().isEmpty());
        QCOMPARE(f.store->boardDeleteTimeoutCount("s"), 0);
        f.clock.advance(20'000);
        QCOMPARE(f.store->sessionError("s"), std::nullopt);
    }

    void errorRestoresEveryDeleteAtOnce()
    {
        BoardFixture f;
        f.board(todoBoard());
        f.store->deleteFromBoard("s", todoAt(1));
        f.store->deleteFromBoard("s", todoAt(2));
        // The message does not tell which delete it is about, so both are undone and both
        // time-outs are cancelled, without waiting for the 10 seconds.
        f.error("delete refused");
        QVERIFY(f.st().pendingBoardDeletes().isEmpty());
        QCOMPARE(f.st().board(), std::optional<BoardView>(todoBoard()));
        QCOMPARE(f.store->boardDeleteTimeoutCount("s"), 0);
        QCOMPARE(f.store->sessionError("s"), std::optional<QString>("delete refused"));
    }

    void boardNoneKeepsPendingDeletes()
    {
        BoardFixture f;
        f.board(todoBoard());
        f.store->deleteFromBoard("s", todoAt(1));
        f.source.yield(M { M::BoardNone { "s" } });
        f.drain();
        QVERIFY(!f.st().board());
        // The delete keeps waiting for a board that confirms it or for its time-out, though
        // nothing is shown at the moment.
        QCOMPARE(f.st().pendingBoardDeletes().size(), 1);
    }

    // ------------------------------------------------ seen lines

    void seenLinesGoOutTogetherAfterAPause()
    {
        BoardFixture f;
        f.board(todoBoard());
        f.store->boardLinesSeen("s", { 3, 4 });
        f.clock.advance(300);
        // Restarts the 500 ms pause: the lines go out at 300 + 500 = 800 ms, not at 500.
        f.store->boardLinesSeen("s", { 5, 4 });
        f.clock.advance(499);
        QVERIFY(f.source.sentOf<A::BoardSeen>().isEmpty());
        f.clock.advance(1);
        QCOMPARE(f.source.sentOf<A::BoardSeen>(), (QList<A::BoardSeen> { A::BoardSeen { "s", { 3, 4, 5 }, 10 } }));

        // Lines already sent for this board version go nowhere.
        f.store->boardLinesSeen("s", { 5, 3 });
        f.clock.advance(1000);
        QCOMPARE(f.source.sentOf<A::BoardSeen>().size(), 1);
        f.store->boardLinesSeen("s", { 2, 3 });
        f.clock.advance(500);
        QCOMPARE(f.source.sentOf<A::BoardSeen>().last(), (A::BoardSeen { "s", { 2 }, 10 }));

        // A new board version takes the same numbers again.
        f.board(todoBoard(11));
        f.store->boardLinesSeen("s", { 3 });
        f.clock.advance(500);
        QCOMPARE(f.source.sentOf<A::BoardSeen>().last(), (A::BoardSeen { "s", { 3 }, 11 }));
    }

    void seenLinesOfAnOldBoardAreDropped()
    {
        BoardFixture f;
        // Without a board there is no version to report against, so the line is dropped and not
        // saved for the board that follows.
        f.store->boardLinesSeen("s", { 1 }); // no board yet
        f.board(todoBoard());
        f.store->boardLinesSeen("s", { 1, 2 });
        f.clock.advance(200);
        // Arrives 200 ms into the pause. The collected numbers refer to the text of version 10 and
        // may mean other lines in version 12, so they are discarded.
        f.board(todoBoard(12));
        f.clock.advance(1000);
        QVERIFY(f.source.sentOf<A::BoardSeen>().isEmpty());
    }

    void seenLinesWaitWhileOffline()
    {
        BoardFixture f;
        f.board(todoBoard());
        f.goOffline();
        f.store->boardLinesSeen("s", { 1 });
        f.clock.advance(1000);
        f.goOnline();
        f.source.sent.clear();
        f.store->boardLinesSeen("s", { 2 });
        f.clock.advance(500);
        QCOMPARE(f.source.sentOf<A::BoardSeen>(), (QList<A::BoardSeen> { A::BoardSeen { "s", { 1, 2 }, 10 } }));
    }

    // ------------------------------------------------ commands in the draft

    void insertCommandPutsTheCommandFirst_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QStringLiteral("/compact ");
        // A draft of white space alone counts as empty, and its blanks are dropped.
        QTest::newRow("only spaces") << QStringLiteral("   \n") << QStringLiteral("/compact ");
        // Real text is kept untouched. Its own leading space follows the one after the command,
        // which gives two spaces in a row.
        QTest::newRow("text") << QStringLiteral(" keep  this") << QStringLiteral("/compact  keep  this");
    }

    void insertCommandPutsTheCommandFirst()
    {
        QFETCH(QString, draft);
        QFETCH(QString, expected);
        BoardFixture f;
        f.st().setDraftText(draft);
        // Both requests are counters, so the test compares with the values from before the call
        // and does not assume they start at 0.
        const qint64 caretRequests = f.st().draftCaretRequest();
        const qint64 focusRequests = f.st().editorFocusRequest();
        f.store->insertCommand("s", "/compact");
        QCOMPARE(f.st().draftText(), expected);
        // The caret goes right behind the command, before the space: "/compact" has 8 characters.
        QCOMPARE(f.st().draftCaret(), std::optional<qint64>(8));
        QCOMPARE(f.st().draftCaretRequest(), caretRequests + 1);
        QCOMPARE(f.st().editorFocusRequest(), focusRequests + 1);
    }
};

HALVERY_TEST(AppStoreBoardTest);
#include "tst_appstoreboard.moc"
