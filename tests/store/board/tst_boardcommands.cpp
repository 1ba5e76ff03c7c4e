// The board's snapshot and action commands: when each applies, what its help
// says and what running it sends, over a scripted source.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/board/BoardActionCommand.h"
#include "store/board/BoardSnapshotCommand.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;
using Phase = BoardActionPhase;
using Command = BoardActionCommand;

namespace {

// The title is the same for every use, tidy results included; the rows built from it differ in
// state and refreshing.
ExtraResult result(ExtraRunState state, bool refreshing = false)
{
    ExtraResult r;
    r.state = state;
    r.title = QStringLiteral("tl;dr");
    r.isRefreshing = refreshing;
    return r;
}

// No extras at all is a different case from extras that offer nothing, hence the optional. The ID
// matches the session that `Fixture` lists.
BoardView boardWith(std::optional<BoardExtras> extras, QStringList problems = {})
{
    BoardView b;
    b.id = QStringLiteral("s");
    b.updatedAt = 1;
    b.text = QStringLiteral("# Plan");
    b.extras = std::move(extras);
    b.problems = std::move(problems);
    return b;
}

// Sets the offers alone. The results stay unset until a test assigns `tldr` or `tidy`, and it is
// the two together that decide a phase.
BoardExtras offering(bool tldr, bool btw, bool tidy)
{
    BoardExtras e;
    e.canTldr = tldr;
    e.canBtw = btw;
    e.canTidy = tidy;
    return e;
}

// An online store with the one session "s" and no board yet. Each test delivers its own board
// through `board()`.
struct Fixture : StoreFixture
{
    Fixture()
    {
        store->start();
        goOnline();
        source.yield(M { M::Sessions { { sampleInfo("s") } } });
        drain();
        // Start-up messages are dropped, so that what a test finds in `sent` comes from its own
        // steps.
        source.sent.clear();
    }
    // Delivers a board the way the server does and then clears `sent`, so anything the store
    // answers to the board is not mistaken for the effect of a command.
    void board(const BoardView &b)
    {
        source.yield(M { M::Board { b } });
        drain();
        source.sent.clear();
    }
    SessionState &st() { return store->state("s"); }
};

} // namespace

// Qt Test can carry a type as a column only when the meta-type system knows it. The macro has to
// stand outside any namespace. The enum columns go as ints and need none of this.
Q_DECLARE_METATYPE(std::optional<BoardView>)

class BoardCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actionPhase_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<std::optional<BoardView>>("board");
        QTest::addColumn<bool>("btwOpen");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("phase");
        // Casts the enums for the table and fixes the order of the two flags: first whether the
        // side question is open, then read-only.
        auto row = [](const char *name, Command c, std::optional<BoardView> b, bool open, bool ro, Phase p) {
            QTest::newRow(name) << int(c) << b << open << ro << int(p);
        };
        // Offered and finished at once, so the rows below can show what overrides a result.
        BoardExtras done = offering(true, true, true);
        done.tldr = result(ExtraRunState::done);
        done.tidy = result(ExtraRunState::done);
        // The same board gives `again` when it is writable, so read-only is what decides here.
        row("read-only, even with results", Command::tldr, boardWith(done), false, true, Phase::unavailable);
        row("no board", Command::btw, std::nullopt, false, false, Phase::unavailable);
        // One problem on the board is enough to withdraw a tidy that already has a result.
        row("a board with problems", Command::tidy, boardWith(done, { "bad" }), false, false, Phase::unavailable);
        row("no extras: tl;dr", Command::tldr, boardWith(std::nullopt), false, false, Phase::unavailable);
        // The side question is open here and still unavailable: a missing offer outweighs the open
        // state.
        row("no extras: btw", Command::btw, boardWith(std::nullopt), true, false, Phase::unavailable);
        row("tl;dr offered", Command::tldr, boardWith(offering(true, false, false)), false, false, Phase::ready);
        row("tl;dr not offered", Command::tldr, boardWith(offering(false, true, true)), false, false,
            Phase::unavailable);
        row("tl;dr with a result", Command::tldr, boardWith(done), false, false, Phase::again);
        // Nothing is offered, yet the failed result alone leads to `again`, so an existing result
        // counts without the offer.
        BoardExtras failed = offering(false, false, false);
        failed.tldr = result(ExtraRunState::failed);
        row("a failed tl;dr asks again", Command::tldr, boardWith(failed), false, false, Phase::again);
        // Both results are done and refreshing. For tl;dr that counts as running, while tidy stays
        // at `again`, so the two must not share one rule.
        BoardExtras refreshing = offering(true, true, true);
        refreshing.tldr = result(ExtraRunState::done, true);
        refreshing.tidy = result(ExtraRunState::done, true);
        row("a refreshing tl;dr runs", Command::tldr, boardWith(refreshing), false, false, Phase::running);
        row("a refreshing tidy does not", Command::tidy, boardWith(refreshing), false, false, Phase::again);
        BoardExtras running = offering(true, true, true);
        running.tidy = result(ExtraRunState::running);
        row("a running tidy", Command::tidy, boardWith(running), false, false, Phase::running);
        row("tidy offered", Command::tidy, boardWith(offering(false, false, true)), false, false, Phase::ready);
        // The side question has no result to look at. Once offered, it moves between `ready` and
        // `open` by the flag alone.
        row("btw closed", Command::btw, boardWith(offering(false, true, false)), false, false, Phase::ready);
        row("btw open", Command::btw, boardWith(offering(false, true, false)), true, false, Phase::open);
        row("btw not offered", Command::btw, boardWith(offering(true, false, true)), true, false,
            Phase::unavailable);
    }
    void actionPhase()
    {
        QFETCH(int, command);
        QFETCH(std::optional<BoardView>, board);
        QFETCH(bool, btwOpen);
        QFETCH(bool, readOnly);
        QFETCH(int, phase);
        // The phase is worked out from these four values without a store, which is why the table
        // can pair any board with any flags.
        QCOMPARE(int(BoardActionCommands::phase(Command(command), board, btwOpen, readOnly)), phase);
    }

    void actionHelpCarriesTheKeyOnlyWhereItShould()
    {
        using namespace BoardActionCommands;
        const QString key = QStringLiteral("Ctrl+Meta+T");
        QCOMPARE(help(Command::tldr, Phase::ready, key), QStringLiteral("Summarize what the session is doing (Ctrl+Meta+T)"));
        // An empty key drops the brackets too, so no "()" is left behind.
        QCOMPARE(help(Command::tldr, Phase::ready, {}), QStringLiteral("Summarize what the session is doing"));
        QCOMPARE(help(Command::tldr, Phase::again, key), QStringLiteral("Ask tl;dr again (Ctrl+Meta+T)"));
        QCOMPARE(help(Command::tldr, Phase::again, {}), QStringLiteral("Ask tl;dr again"));
        // The key is left out while running or unavailable, the phases in which `perform` refuses
        // the command.
        QCOMPARE(help(Command::tldr, Phase::running, key), QStringLiteral("Reading the session…"));
        QCOMPARE(help(Command::tidy, Phase::unavailable, key), QStringLiteral("Nothing to tidy yet"));
        QCOMPARE(help(Command::btw, Phase::unavailable, key), QStringLiteral("Ask a fork of the session a side question"));
        QCOMPARE(help(Command::btw, Phase::open, key), QStringLiteral("Close the side question (Ctrl+Meta+T)"));
        // The key sent to the server has its own wording: a tidy is pressed as "cleanup-again",
        // not under the name of the command.
        QCOMPARE(pressKey(Command::tidy, Phase::again), std::optional<QString>(QStringLiteral("cleanup-again")));
        // Closing the side question has nothing to press, in line with `btwOpensThenOnlyCloses`,
        // where the second call sends no message.
        QCOMPARE(pressKey(Command::btw, Phase::open), std::nullopt);
    }

    void refusalWithoutTheOffer()
    {
        Fixture f;
        // The other two are offered, so the refusal is about btw and not about the board as a
        // whole.
        f.board(boardWith(offering(true, false, true)));
        // The expected message has to be announced before the call that logs it. Qt Test fails the
        // test if it does not arrive, so the wording of the reason is checked as well.
        QTest::ignoreMessage(QtInfoMsg, "btw ignored: the board does not offer it session s");
        QVERIFY(!BoardActionCommands::perform(Command::btw, *f.store, "s"));
        QVERIFY(f.source.sent.isEmpty());
    }

    void btwOpensThenOnlyCloses()
    {
        Fixture f;
        f.board(boardWith(offering(false, true, false)));
        // The phase is `ready`, so this opens the input and also tells the server.
        QVERIFY(BoardActionCommands::perform(Command::btw, *f.store, "s"));
        QVERIFY(f.st().isBtwInputOpen());
        QCOMPARE(f.source.sentTypes(), QStringList { "board.press" });
        QCOMPARE(f.source.sentOf<AppToServer::BoardPress>().first().key, QStringLiteral("btw-open"));
        f.source.sent.clear();
        // The same command now meets the phase `open`. It succeeds and closes the input, but
        // purely on this side.
        QVERIFY(BoardActionCommands::perform(Command::btw, *f.store, "s"));
        QVERIFY(!f.st().isBtwInputOpen());
        QVERIFY(f.source.sent.isEmpty());
    }

    void actionsPressTheirKeysAndRefuseWhileRunning()
    {
        Fixture f;
        BoardExtras extras = offering(true, true, true);
        // One action with a result and one still running on the same board: the first may be asked
        // again while the second is refused.
        extras.tldr = result(ExtraRunState::done);
        extras.tidy = result(ExtraRunState::running);
        f.board(boardWith(extras));
        QVERIFY(BoardActionCommands::perform(Command::tldr, *f.store, "s"));
        // The result exists, so the key is the one for asking again.
        QCOMPARE(f.source.sentOf<AppToServer::BoardPress>().first().key, QStringLiteral("explain-again"));
        f.source.sent.clear();
        QTest::ignoreMessage(QtInfoMsg, "tidy ignored: it is running session s");
        QVERIFY(!BoardActionCommands::perform(Command::tidy, *f.store, "s"));
        QVERIFY(f.source.sent.isEmpty());
        // Offline the store is read-only: nothing is offered.
        f.goOffline();
        // Cleared once more after going offline, so the check below sees nothing but what
        // `perform` would send.
        f.source.sent.clear();
        // tl;dr is still offered on this board; the reason logged is the read-only session, not
        // the offer.
        QTest::ignoreMessage(QtInfoMsg, "tldr ignored: the session is read-only session s");
        QVERIFY(!BoardActionCommands::perform(Command::tldr, *f.store, "s"));
        QVERIFY(f.source.sent.isEmpty());
    }

    void snapshotCommandsFollowTheBoard()
    {
        using namespace BoardSnapshotCommands;
        // No extras are needed: the snapshot commands go by `undo` and `snapshot`.
        BoardView b = boardWith(std::nullopt);
        // There is a step back but none forward, so `earlier` is enabled and `later` is not.
        b.undo = BoardUndo { true, false, {} };
        QVERIFY(isEnabled(BoardSnapshotCommand::earlier, b, false));
        // The same board and command as above; the last argument alone turns it off.
        QVERIFY(!isEnabled(BoardSnapshotCommand::earlier, b, true));
        QVERIFY(!isEnabled(BoardSnapshotCommand::later, b, false));
        QVERIFY(!isEnabled(BoardSnapshotCommand::current, b, false));
        // Being on a snapshot makes `current` possible, which it was not a line earlier. It does
        // not enable `apply` by itself.
        b.snapshot = BoardSnapshotState { 2, 5, QStringLiteral("Claude's turn"), 0, false };
        QVERIFY(isEnabled(BoardSnapshotCommand::current, b, false));
        QVERIFY(!isEnabled(BoardSnapshotCommand::apply, b, false));
        QVERIFY(!isEnabled(BoardSnapshotCommand::earlier, std::nullopt, false));
        QCOMPARE(fromRawValue(QStringLiteral("later")), std::optional(BoardSnapshotCommand::later));
        // The raw names are case-sensitive, and an unknown one gives no command instead of a
        // default.
        QCOMPARE(fromRawValue(QStringLiteral("Later")), std::nullopt);

        Fixture f;
        f.board(b);
        // Refused just as `isEnabled` said for this board. The list below holds two messages for
        // three calls, so this one sent nothing.
        QVERIFY(!perform(BoardSnapshotCommand::later, *f.store, "s"));
        QVERIFY(perform(BoardSnapshotCommand::earlier, *f.store, "s"));
        QVERIFY(perform(BoardSnapshotCommand::current, *f.store, "s"));
        // The commands use different messages: a step back is an undo, while the return to the
        // current board is a key press.
        QCOMPARE(f.source.sentTypes(), (QStringList { "board.undo", "board.press" }));
        QCOMPARE(f.source.sentOf<AppToServer::BoardPress>().first().key, QStringLiteral("snapshot-current"));
    }
};

HALVERY_TEST(BoardCommandsTest);
#include "tst_boardcommands.moc"
