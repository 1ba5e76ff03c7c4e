// Draft picks: the two operations on a list of picks, the board's toggle with
// its caret and focus requests, and the picks tray's keyboard focus.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "support/TestMain.h"

#include "store/board/Picks.h"
#include "store/shell/window/PicksTrayModel.h"

#include <QtTest/QSignalSpy>

using namespace halvery;
using namespace halvery::test;

using Picks = QList<Pick>;
using PicksOptionalAnswer = std::optional<QString>;

namespace {

// Makes one pick per UTF-16 unit with an empty comment, so "aba" gives three picks of which the
// first and last share an answer. Answers longer than one character must be built by hand.
Picks picksOf(const QString &answers)
{
    Picks out;
    for (const QChar c : answers)
        out.append(Pick { QString(c), QString() });
    return out;
}

// Joins the answers in list order and drops the comments, so a check made through it says nothing
// about comments.
QString answersOf(const Picks &picks)
{
    QString out;
    for (const Pick &p : picks)
        out += p.answer;
    return out;
}

// A started, online store that lists one session, "s", before the test body runs. The order
// matters: the session list is yielded once the store is started and online, and drain() comes
// last so that the list is dealt with by the time the constructor returns.
struct PicksFixture : StoreFixture
{
    PicksFixture()
    {
        store->start();
        goOnline();
        source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } });
        drain();
    }
    SessionState &st() { return store->state("s"); }
};

} // namespace

// Qt Test pairs each slot with the one of the same name plus "_data" and runs it once per row.
// Renaming one of a pair without the other leaves the test without its rows.
class PicksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toggle_data()
    {
        QTest::addColumn<Picks>("picks");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Picks>("expected");
        QTest::newRow("removes a") << picksOf("ab") << "a" << picksOf("b");
        QTest::newRow("appends c") << picksOf("ab") << "c" << picksOf("abc");
        // A toggle takes out every pick with the answer, not just the first: "aba" without its two
        // "a" leaves "b".
        QTest::newRow("both picks of a go") << picksOf("aba") << "a" << picksOf("b");
        QTest::newRow("first pick") << Picks {} << "a" << picksOf("a");
        // An empty string is an answer like any other. It is not in the list yet, so it is
        // appended after "a" instead of being ignored.
        QTest::newRow("the empty answer") << picksOf("a") << "" << (Picks { Pick { "a", "" }, Pick { "", "" } });
        // A removed pick takes its comment along; picked again it starts empty.
        QTest::newRow("comment goes") << Picks { Pick { "a", "note" }, Pick { "b", "x" } } << "a"
                                      << Picks { Pick { "b", "x" } };
    }
    void toggle()
    {
        QFETCH(Picks, picks);
        QFETCH(QString, answer);
        QFETCH(Picks, expected);
        QCOMPARE(togglePick(picks, answer), expected);
    }

    void comment_data()
    {
        QTest::addColumn<Picks>("picks");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Picks>("expected");
        // "b" starts with a comment and "a" without, so the rows show both that an old comment is
        // replaced and that the other pick is left alone.
        const Picks ab { Pick { "a", "" }, Pick { "b", "old" } };
        // Setting a comment never adds a pick: "c" is not in the list, so the list comes back as
        // it was.
        QTest::newRow("not picked: unchanged") << ab << "c" << ab;
        QTest::newRow("keeps the order") << ab << "b" << Picks { Pick { "a", "" }, Pick { "b", "new" } };
        QTest::newRow("every pick of the answer")
            << Picks { Pick { "a", "" }, Pick { "b", "" }, Pick { "a", "x" } } << "a"
            << Picks { Pick { "a", "new" }, Pick { "b", "" }, Pick { "a", "new" } };
    }
    void comment()
    {
        QFETCH(Picks, picks);
        QFETCH(QString, answer);
        QFETCH(Picks, expected);
        // The comment is "new" in each row, which is why the expected lists spell it out.
        QCOMPARE(setComment(picks, answer, QStringLiteral("new")), expected);
    }

    void boardToggleAsksForFocusOnlyWhenPicking_data()
    {
        QTest::addColumn<Picks>("before");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<Picks>("after");
        QTest::newRow("picks") << picksOf("b") << false << true << picksOf("ba");
        QTest::newRow("removes") << picksOf("ab") << false << false << picksOf("b");
        // "a" is not yet picked here, so a toggle that ignored the read-only state would give "ba"
        // and return true.
        QTest::newRow("read-only") << picksOf("b") << true << false << picksOf("b");
    }
    void boardToggleAsksForFocusOnlyWhenPicking()
    {
        QFETCH(Picks, before);
        QFETCH(bool, readOnly);
        QFETCH(bool, picked);
        QFETCH(Picks, after);
        PicksFixture f;
        f.st().setDraftPicks(before);
        if (readOnly)
            f.goOffline();
        // Both requests are counters. Their values are read after the setup and compared as
        // differences, so whatever the setup adds does not matter.
        const qint64 caret = f.st().draftCaretRequest();
        const qint64 focus = f.st().editorFocusRequest();
        // The return value is true only when a pick was added. Removing one and being refused
        // while read-only both give false, and neither moves a counter.
        QCOMPARE(togglePickFromBoard("a", f.st(), "s", *f.store), picked);
        QCOMPARE(f.st().draftPicks(), after);
        QCOMPARE(f.st().draftCaretRequest(), caret + (picked ? 1 : 0));
        // The composer's focus request comes a turn later, exactly once.
        QCOMPARE(f.st().editorFocusRequest(), focus);
        // Reading the focus counter on both sides of drain() is what tells a deferred request from
        // an immediate one. The caret request, by contrast, has to be there already.
        f.drain();
        QCOMPARE(f.st().editorFocusRequest(), focus + (picked ? 1 : 0));
    }

    void boardToggleOutlivedByTheStore()
    {
        // A focus request pending when the store goes runs nothing.
        auto f = std::make_unique<PicksFixture>();
        // This has to return true: only an added pick leaves a focus request pending, and without
        // one the steps below would show nothing.
        QVERIFY(togglePickFromBoard("a", f->st(), "s", *f->store));
        // The store goes while the request is still queued, and processEvents() then runs the
        // queue. There is no check afterwards; the test passes by getting through without touching
        // the destroyed state.
        f->store.reset();
        QCoreApplication::processEvents();
    }

    // ------------------------------------------------ the tray's keyboard focus

    void trayMoves_data()
    {
        QTest::addColumn<PicksOptionalAnswer>("start"); // none: restart from an end
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a +1") << PicksOptionalAnswer("a") << 1 << "b";
        QTest::newRow("b +1") << PicksOptionalAnswer("b") << 1 << "c";
        // The focus stops at both ends and does not wrap: +1 from the last pick stays on "c", -1
        // from the first stays on "a".
        QTest::newRow("c +1 stays") << PicksOptionalAnswer("c") << 1 << "c";
        QTest::newRow("a -1 stays") << PicksOptionalAnswer("a") << -1 << "a";
        // "x" is not among the picks "abc", so it counts the same as no focused answer: +1 starts
        // at the first pick and -1 at the last.
        QTest::newRow("gone +1 first") << PicksOptionalAnswer("x") << 1 << "a";
        QTest::newRow("gone -1 last") << PicksOptionalAnswer("x") << -1 << "c";
        QTest::newRow("none +1 first") << PicksOptionalAnswer() << 1 << "a";
        QTest::newRow("none -1 last") << PicksOptionalAnswer() << -1 << "c";
    }
    void trayMoves()
    {
        QFETCH(PicksOptionalAnswer, start);
        QFETCH(int, step);
        QFETCH(QString, expected);
        PicksFixture f;
        f.st().setDraftPicks(picksOf("abc"));
        PicksTrayModel tray;
        // Taking the focus ties the tray to this state and starts on its first pick.
        // setFocusedAnswer() below then changes only the answer, which lets a row start from an
        // answer that is gone or from none.
        tray.toggleFocus(f.st());
        QCOMPARE(tray.focusedAnswer(), PicksOptionalAnswer("a"));
        QCOMPARE(tray.sessionID(), PicksOptionalAnswer("s"));
        tray.setFocusedAnswer(start);
        tray.moveFocus(step, f.st());
        QCOMPARE(tray.focusedAnswer(), PicksOptionalAnswer(expected));
        // Another state's keys move nothing.
        SessionState &other = f.store->state("t");
        other.setDraftPicks(picksOf("xy"));
        // None of the expected answers is in "xy", so a move that wrongly used this state would
        // restart at "x" and show up in the check.
        tray.moveFocus(1, other);
        QCOMPARE(tray.focusedAnswer(), PicksOptionalAnswer(expected));
    }

    void trayRemoves_data()
    {
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("left");
        QTest::addColumn<PicksOptionalAnswer>("focusAfter");
        // The focus stays at the same index. Removing "b" at index 1 of "abc" leaves "ac", whose
        // index 1 is "c"; in the next row index 2 is past the end of "ab", so it falls back to the
        // last pick.
        QTest::newRow("middle: the next takes its place") << "abc" << "b" << "ac" << PicksOptionalAnswer("c");
        QTest::newRow("last: the new last") << "abc" << "c" << "ab" << PicksOptionalAnswer("b");
        QTest::newRow("the only pick: back to the composer") << "a" << "a" << "" << PicksOptionalAnswer();
        // With the focused answer not in the list nothing is removed, and the focus is neither
        // moved nor given up.
        QTest::newRow("a pick gone elsewhere: nothing") << "ab" << "x" << "ab" << PicksOptionalAnswer("x");
    }
    void trayRemoves()
    {
        QFETCH(QString, picks);
        QFETCH(QString, focused);
        QFETCH(QString, left);
        QFETCH(PicksOptionalAnswer, focusAfter);
        PicksFixture f;
        f.st().setDraftPicks(picksOf(picks));
        PicksTrayModel tray;
        tray.toggleFocus(f.st());
        tray.setFocusedAnswer(focused);
        const qint64 focus = f.st().editorFocusRequest();
        tray.removeFocused(f.st());
        QCOMPARE(answersOf(f.st().draftPicks()), left);
        QCOMPARE(tray.focusedAnswer(), focusAfter);
        QCOMPARE(tray.isTrayFocused(), bool(focusAfter));
        // The composer is asked for focus only when the last pick went. Here the request is
        // counted at once, without a drain() as in the board's toggle.
        QCOMPARE(f.st().editorFocusRequest(), focus + (left.isEmpty() ? 1 : 0));
    }

    void trayFocusToggles()
    {
        PicksFixture f;
        PicksTrayModel tray;
        QSignalSpy changed(&tray, &PicksTrayModel::changed);
        // No picks: nothing happens.
        tray.toggleFocus(f.st());
        QVERIFY(!tray.isTrayFocused());
        QCOMPARE(changed.size(), 0);

        f.st().setDraftPicks(picksOf("ab"));
        tray.toggleFocus(f.st());
        QVERIFY(tray.isTrayFocused());
        QCOMPARE(tray.focusedState(), &f.st());
        // Another session with picks takes the focus, with its id.
        SessionState &other = f.store->state("t");
        other.setDraftPicks(picksOf("xy"));
        // Toggling with a state other than the focused one moves the focus there in one step; only
        // a toggle with the same state releases it.
        tray.toggleFocus(other);
        QCOMPARE(tray.focusedState(), &other);
        QCOMPARE(tray.focusedAnswer(), PicksOptionalAnswer("x"));
        QCOMPARE(tray.sessionID(), PicksOptionalAnswer()); // no info for "t"
        // The same state again gives the focus back to its composer.
        const qint64 focus = other.editorFocusRequest();
        tray.toggleFocus(other);
        QVERIFY(!tray.isTrayFocused());
        QVERIFY(!tray.focusedAnswer());
        QVERIFY(!tray.focusedState());
        QCOMPARE(other.editorFocusRequest(), focus + 1);

        // Opening the focused comment releases the focus once.
        tray.toggleFocus(f.st());
        // Moving to "b" first makes sure that the answer returned is the focused one and not
        // simply the first pick.
        tray.moveFocus(1, f.st());
        QCOMPARE(tray.openFocusedComment(), PicksOptionalAnswer("b"));
        QVERIFY(!tray.isTrayFocused());
        QCOMPARE(tray.openFocusedComment(), PicksOptionalAnswer());
        // Signals only on change.
        changed.clear();
        // The tray is already unfocused, so both calls ask for what is the case and must stay
        // silent.
        tray.dropFocus();
        tray.setTrayFocused(false);
        QCOMPARE(changed.size(), 0);
    }
};

HALVERY_TEST(PicksTest);
#include "tst_picks.moc"
