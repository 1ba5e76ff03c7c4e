/*
 * Checks keyboard focus on a board: the order of its stops, what each key action does at the
 * focused stop, and where focus goes when stops vanish. fixture() builds a board with known line
 * numbers, boardFocusOrder() turns it into stops, and kAll is the order the tests measure against.
 * Fixture puts that board into a session of an online store, so an action runs from perform() to
 * the session state, the copy callback or the scripted source. Tests that swap the board under a
 * held focus call reconcile() before they look at the focus again.
 */
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/session/SessionState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

using T = BoardFocusTarget;
using K = BoardKeyAction::Kind;

// An item with an answer becomes a pick stop, one without becomes a plain item stop. The inner
// runs are the item's body, where a copy box is a stop of its own.
ListItem item(qint64 line, const QString &text, std::optional<QString> answer = std::nullopt, QList<ListRun> inner = {})
{
    ListItem i;
    i.line = line;
    i.text = text;
    i.source = text;
    i.marker = QStringLiteral("-");
    i.answer = std::move(answer);
    i.inner = std::move(inner);
    return i;
}

ListRun list(QList<ListItem> items)
{
    return ListRun { ListRunList { std::move(items), false } };
}

// A board of a status line, one todo and three blocks:
//   block 0 (line 2): "intro", the option A (with a copy box in its body) and a plain item;
//   block 1 (line 7): the section "Details" with an item and a copy box;
//   block 2 (line 11): a command run.
// `shift` puts that many new lines at the top.
BoardView fixture(int shift = 0, bool withPlain = true)
{
    QStringList lines;
    for (int i = 0; i < shift; ++i)
        lines << QStringLiteral("new %1").arg(i);
    const qint64 s = shift;
    lines << QStringLiteral("Status: working") << QStringLiteral("- [ ] todo one") << QStringLiteral("intro")
          << QStringLiteral("- (A) Option A") << QStringLiteral("  ~~~ body copy") << QStringLiteral("- plain")
          << QString() << QStringLiteral("## Details") << QStringLiteral("- inside") << QStringLiteral("~~~")
          << QStringLiteral("copy me") << QStringLiteral("$ make test");
    BoardView b;
    b.text = lines.join(QLatin1Char('\n'));
    b.progress = QStringLiteral("working");
    b.todos = { TodoItem { QStringLiteral("todo one"), TodoState::pending, s + 1 } };
    QList<ListItem> items { item(s + 3, QStringLiteral("Option A"), QStringLiteral("A"),
        { ListRun { ListRunCopy { s + 4, QStringLiteral("body copy"), false } } }) };
    // Leaving the item out changes the blocks but not the text, so the lines after it keep their
    // numbers and a test sees one stop vanish and nothing else move.
    if (withPlain)
        items.append(item(s + 5, QStringLiteral("plain")));
    BoardBlock first { s + 2,
        { SegmentView { SegmentMarkdown { s + 2,
            { ListRun { ListRunText { QStringLiteral("intro"), s + 2, false } }, list(items) } } } } };
    // The copy box's text starts with two newlines, so a label taken blindly from its first line
    // would come out empty.
    BoardBlock second { s + 7,
        { SegmentView { SegmentSection { s + 7, QStringLiteral("Details"),
            { list({ item(s + 8, QStringLiteral("inside")) }),
                ListRun { ListRunCopy { s + 9, QStringLiteral("\n\ncopy me\nmore"), false } } } } } } };
    BoardBlock third { s + 11, { SegmentView { SegmentRun { s + 11, QStringLiteral("make test") } } } };
    b.blocks = { first, second, third };
    return b;
}

// Drops labels, delete targets and copy texts, so that an order can be compared as a plain list of
// targets.
QList<T> targets(const QList<BoardFocusStop> &stops)
{
    QList<T> out;
    for (const BoardFocusStop &stop : stops)
        out.append(stop.target);
    return out;
}

// Blocks are addressed by position, a pick by its answer and a section by its title, the others by
// the line numbers of fixture(). Tests also rely on the positions in this list, for example 8 and
// 9 for the two stops inside "Details".
const QList<T> kAll { T::status(), T::todo(1), T::block(0), T::pick("A"), T::copyBox(4), T::item(5), T::block(1),
    T::section("Details"), T::item(8), T::copyBox(9), T::block(2), T::run(11) };

// An online store with the session "s". The session is announced and the queue drained first; the
// board is then put straight into the state, without a server message.
struct Fixture : StoreFixture
{
    BoardKeyboardFocus focus;
    // What the copy callback received, in order. Repeated copies stay visible as separate entries.
    QStringList copies;

    Fixture()
    {
        store->start();
        goOnline();
        source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo(QStringLiteral("s")) } } });
        drain();
        state().setBoard(fixture());
        // The callback holds a pointer to this fixture, so a Fixture has to stay where it was
        // constructed.
        focus.setCopier(&focus, [this](const QString &markdown) { copies.append(markdown); });
    }
    SessionState &state() { return store->state(QStringLiteral("s")); }
    // The result tells whether the key was handled, not whether anything was sent: a refused send
    // or delete can still return true.
    bool perform(BoardKeyAction action) { return focus.perform(action, state(), QStringLiteral("s"), *store); }
    bool perform(K kind) { return perform(BoardKeyAction::of(kind)); }
    // Takes a target that is not on the board as well; the tests use T::item(99) for a focus whose
    // stop is gone.
    void focusOn(const T &target) { focus.focus(state(), target); }
};

} // namespace

Q_DECLARE_METATYPE(BoardFocusTarget)

class BoardFocusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stopsInReadingOrder()
    {
        const QList<BoardFocusStop> stops = boardFocusOrder(fixture(), {});
        QCOMPARE(targets(stops), kAll);
        QCOMPARE(stops.at(2).label, QStringLiteral("intro"));
        // The header at position 7 lies in no section itself, while the item after it names the
        // section around it.
        QCOMPARE(stops.at(7).sectionTitle, std::nullopt);
        // Block 1, segment 0: deleting goes by position, although the focus target goes by title.
        QVERIFY(stops.at(7).deleteTarget == (BoardTarget { BoardTarget::Section { 1, 0 } }));
        QCOMPARE(stops.at(8).sectionTitle, std::optional(QStringLiteral("Details")));
        // A copy box is labelled by its first non-empty line and copies its whole text.
        QCOMPARE(stops.at(9).label, QStringLiteral("copy me"));
        QCOMPARE(stops.at(9).copyMarkdown, std::optional(QStringLiteral("\n\ncopy me\nmore")));
        QVERIFY(stops.at(0).deleteTarget == BoardTarget { BoardTarget::Progress {} });
    }

    void stopsOfOtherBoards()
    {
        BoardView problems = fixture();
        // The blocks stay filled in, so the empty order comes from the problems alone.
        problems.problems = { QStringLiteral("bad") };
        QVERIFY(boardFocusOrder(problems, {}).isEmpty());
        BoardView quiet = fixture();
        quiet.progress = QString();
        QCOMPARE(targets(boardFocusOrder(quiet, {})).first(), T::todo(1));
        // A collapsed section keeps its header only.
        QList<T> collapsed = kAll;
        // Removed from the back, since taking out 8 first would move the copy box from 9 to 8.
        collapsed.removeAt(9);
        collapsed.removeAt(8);
        QCOMPARE(targets(boardFocusOrder(fixture(), { QStringLiteral("Details") })), collapsed);
        // A check box option and an option whose text opens a fence.
        BoardView other = fixture();
        // Both are references into `other`, so the edits below change the board that is passed on.
        // Run 0 is the "intro" text, run 1 the list.
        auto &runs = std::get<SegmentMarkdown>(other.blocks[0].segments[0].value).runs;
        auto &items = std::get<ListRunList>(runs[1].value).items;
        items[0].isCheck = true;
        QCOMPARE(targets(boardFocusOrder(other, {})).at(3), T::check("A"));
        items[0].text = QStringLiteral("```");
        QCOMPARE(targets(boardFocusOrder(other, {})).at(3), T::item(3));
    }

    void togglingFocus()
    {
        Fixture f;
        // This session is never given a board, so it has no stops to enter.
        SessionState &other = f.store->state(QStringLiteral("empty"));
        // Read before the toggles: leaving the board has to ask the editor for focus exactly once,
        // which shows as a step of one in this counter.
        const qint64 requests = f.state().editorFocusRequest();
        f.focus.toggleFocus(f.state());
        QCOMPARE(f.focus.focusedTarget(), std::optional(T::status()));
        // A session without stops leaves focus where it is.
        f.focus.toggleFocus(other);
        QVERIFY(f.focus.isFocused(f.state()));
        // Focus belongs to one session's state; the same object denies it for the other.
        QVERIFY(!f.focus.isFocused(other));
        f.focus.toggleFocus(f.state());
        QVERIFY(!f.focus.focusedTarget());
        QCOMPARE(f.state().editorFocusRequest(), requests + 1);
    }

    void moving_data()
    {
        QTest::addColumn<BoardFocusTarget>("from");
        // The action kind travels as an int and is cast back in moving(), which spares a meta type
        // for the enum.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("step");
        QTest::addColumn<BoardFocusTarget>("to");
        QTest::newRow("down") << T::pick("A") << int(K::moveFocus) << 1 << T::copyBox(4);
        // Positions in kAll: item(5) is at 5, and 5 - 3 = 2 is block(0), past the copy box and the
        // pick.
        QTest::newRow("up by three") << T::item(5) << int(K::moveFocus) << -3 << T::block(0);
        // Movement stops at the ends instead of wrapping, and the key still counts as handled.
        QTest::newRow("down from the last") << T::run(11) << int(K::moveFocus) << 1 << T::run(11);
        QTest::newRow("up from the first") << T::status() << int(K::moveFocus) << -1 << T::status();
        // If the step were applied from the first stop, focus would land on position 3, the pick.
        QTest::newRow("gone: the first, step not applied") << T::item(99) << int(K::moveFocus) << 3 << T::status();
        QTest::newRow("first") << T::item(8) << int(K::focusFirst) << 0 << T::status();
        QTest::newRow("last") << T::item(8) << int(K::focusLast) << 0 << T::run(11);
    }
    void moving()
    {
        QFETCH(BoardFocusTarget, from);
        QFETCH(int, kind);
        QFETCH(int, step);
        Fixture f;
        f.focusOn(from);
        QVERIFY(f.perform(BoardKeyAction { K(kind), step }));
        // QTEST compares with the row's "to" column directly, so that column needs no QFETCH.
        QTEST(*f.focus.focusedTarget(), "to");
    }

    // Each row pairs a stop with an action that has no effect there. perform() has to return false
    // for it, unlike a move at the end of the board.
    void actionsThatDoNotApply_data()
    {
        QTest::addColumn<BoardFocusTarget>("at");
        QTest::addColumn<int>("kind");
        QTest::newRow("activate an item") << T::item(5) << int(K::activate);
        QTest::newRow("activate a todo") << T::todo(1) << int(K::activate);
        QTest::newRow("activate the status") << T::status() << int(K::activate);
        QTest::newRow("activate a block") << T::block(0) << int(K::activate);
        QTest::newRow("activate a run") << T::run(11) << int(K::activate);
        QTest::newRow("collapse outside a section") << T::item(5) << int(K::collapse);
        // Nothing is collapsed in a new Fixture, so there is nothing to expand.
        QTest::newRow("expand an open section") << T::section("Details") << int(K::expand);
        QTest::newRow("copy an item") << T::item(8) << int(K::copyFocused);
        QTest::newRow("send an item") << T::item(8) << int(K::sendNow);
        // A move recovers from a vanished stop by going to the first one; an activation must not
        // act on some other stop instead.
        QTest::newRow("a stop no longer there") << T::item(99) << int(K::activate);
    }
    void actionsThatDoNotApply()
    {
        QFETCH(BoardFocusTarget, at);
        QFETCH(int, kind);
        Fixture f;
        f.focusOn(at);
        QVERIFY(!f.perform(K(kind)));
        QVERIFY(f.copies.isEmpty());
    }

    void picking()
    {
        Fixture f;
        f.focusOn(T::pick("A"));
        QVERIFY(f.perform(K::activate));
        QCOMPARE(f.state().draftPicks(), (QList<Pick> { Pick { QStringLiteral("A"), QString() } }));
        // Activating the same option again takes the pick back.
        QVERIFY(f.perform(K::activate));
        QVERIFY(f.state().draftPicks().isEmpty());
        // Another session's focus handles nothing.
        SessionState &other = f.store->state(QStringLiteral("other"));
        // The focus is still on the pick in "s", but the session passed in is another one.
        QVERIFY(!f.focus.perform(BoardKeyAction::of(K::activate), other, QStringLiteral("other"), *f.store));
    }

    void sections()
    {
        Fixture f;
        f.focusOn(T::item(8));
        // From inside the section the first collapse only moves focus to the header. The second
        // one closes the section, and a third finds nothing left to close.
        QVERIFY(f.perform(K::collapse));
        QCOMPARE(*f.focus.focusedTarget(), T::section("Details"));
        QVERIFY(f.perform(K::collapse));
        QVERIFY(f.state().collapsedSectionTitles().contains(QStringLiteral("Details")));
        QVERIFY(!f.perform(K::collapse));
        QVERIFY(f.perform(K::expand));
        QVERIFY(f.state().collapsedSectionTitles().isEmpty());
        // Activating the header toggles the section. The header stays a stop when closed, so focus
        // can remain on it.
        QVERIFY(f.perform(K::activate));
        QVERIFY(f.state().collapsedSectionTitles().contains(QStringLiteral("Details")));
        QCOMPARE(*f.focus.focusedTarget(), T::section("Details"));
    }

    void copying()
    {
        Fixture f;
        f.focusOn(T::copyBox(9));
        // On a copy box copying and activating do the same, and both hand over the text with its
        // leading empty lines.
        QVERIFY(f.perform(K::copyFocused));
        QVERIFY(f.perform(K::activate));
        QCOMPARE(f.copies, (QStringList { QStringLiteral("\n\ncopy me\nmore"), QStringLiteral("\n\ncopy me\nmore") }));
    }

    void sendingNow()
    {
        Fixture f;
        f.focusOn(T::pick("A"));
        // A waiting permission request keeps the answer from being sent, and the key is reported
        // as not handled.
        f.state().setPermissions({ PermissionRequest { QStringLiteral("s"), QStringLiteral("r1") } });
        QVERIFY(!f.perform(K::sendNow));
        f.state().setPermissions({});
        // Cleared before each send, so that the check below sees this action's messages and not
        // those of the setup.
        f.source.sent.clear();
        // The option was focused but not activated: sending works from the focused stop, without a
        // draft pick made beforehand.
        QVERIFY(f.perform(K::sendNow));
        QVERIFY(!f.source.sent.isEmpty());
        // A snapshot board's answers are not sent to the current board.
        BoardView snapshot = fixture();
        snapshot.snapshot = BoardSnapshotState { 1, 3, QStringLiteral("earlier"), 0, true };
        f.state().setBoard(snapshot);
        f.source.sent.clear();
        QVERIFY(f.perform(K::sendNow));
        QVERIFY(f.source.sent.isEmpty());
        // Read-only: handled, nothing sent.
        f.state().setBoard(fixture());
        f.goOffline();
        f.source.sent.clear();
        QVERIFY(f.perform(K::sendNow));
        QVERIFY(f.source.sent.isEmpty());
        // Picking is refused (and logged) but the key is handled.
        const QList<Pick> picks = f.state().draftPicks();
        QVERIFY(f.perform(K::activate));
        QCOMPARE(f.state().draftPicks(), picks);
    }

    void deleting_data()
    {
        QTest::addColumn<BoardFocusTarget>("deleted");
        QTest::addColumn<BoardFocusTarget>("next");
        // item(5) is followed by block(1) in kAll, and that stop survives the deletion.
        QTest::newRow("in the middle: the next survivor") << T::item(5) << T::block(1);
        // The run is all that block 2 contains, so the block's own stop goes with it and focus
        // passes over it to the copy box before.
        QTest::newRow("the last: the nearest earlier") << T::run(11) << T::copyBox(9);
    }
    void deleting()
    {
        QFETCH(BoardFocusTarget, deleted);
        Fixture f;
        f.focusOn(deleted);
        QVERIFY(f.perform(K::deleteFocused));
        // The test feeds no new board back after the request, so focus has to move on the request
        // itself.
        QVERIFY(!f.source.sentOf<app_to_server::BoardDelete>().isEmpty());
        QTEST(*f.focus.focusedTarget(), "next");
    }

    void deletingTheOnlyStopGoesToTheComposer()
    {
        Fixture f;
        // Block 0 is the whole board here, so deleting it leaves no survivor before or after it.
        BoardView single;
        single.text = QStringLiteral("$ make");
        single.blocks = { BoardBlock { 0, { SegmentView { SegmentRun { 0, QStringLiteral("make") } } } } };
        f.state().setBoard(single);
        f.focusOn(T::block(0));
        const qint64 requests = f.state().editorFocusRequest();
        // Going to the last and back to the first stop ends on block 0, the stop to be deleted.
        QVERIFY(f.perform(K::focusLast));
        QVERIFY(f.perform(K::focusFirst));
        QCOMPARE(*f.focus.focusedTarget(), T::block(0));
        QVERIFY(f.perform(K::deleteFocused));
        QVERIFY(!f.focus.focusedTarget());
        QCOMPARE(f.state().editorFocusRequest(), requests + 1);
    }

    void deletingASnapshotsElementIsRefused()
    {
        Fixture f;
        BoardView snapshot = fixture();
        snapshot.snapshot = BoardSnapshotState { 1, 3, QStringLiteral("earlier"), 0, true };
        f.state().setBoard(snapshot);
        f.focusOn(T::item(5));
        QVERIFY(f.perform(K::deleteFocused));
        // The key is handled, but no request goes out and focus keeps its place, since the element
        // is not going away.
        QVERIFY(f.source.sentOf<app_to_server::BoardDelete>().isEmpty());
        QCOMPARE(*f.focus.focusedTarget(), T::item(5));
    }

    void followingLiveUpdates()
    {
        Fixture f;
        f.focusOn(T::item(5));
        // Lines inserted above: the same item under its new line.
        f.state().setBoard(fixture(3));
        f.focus.reconcile(f.state());
        QCOMPARE(*f.focus.focusedTarget(), T::item(8));
        // The focused item deleted by the update: the nearest earlier survivor.
        f.state().setBoard(fixture(3, false));
        f.focus.reconcile(f.state());
        QCOMPARE(*f.focus.focusedTarget(), T::copyBox(7));
        // Collapsing the section around the focus: the nearest earlier stop still shown.
        f.state().setBoard(fixture());
        f.focusOn(T::item(8));
        f.state().setCollapsedSectionTitles({ QStringLiteral("Details") });
        f.focus.reconcile(f.state());
        QCOMPARE(*f.focus.focusedTarget(), T::section("Details"));
        // No stops left: focus goes to the composer.
        BoardView problems = fixture();
        problems.problems = { QStringLiteral("bad") };
        f.state().setBoard(problems);
        // Read just before reconcile(), so the step of one below belongs to the lost stops and not
        // to an earlier change.
        const qint64 requests = f.state().editorFocusRequest();
        f.focus.reconcile(f.state());
        QVERIFY(!f.focus.focusedTarget());
        QCOMPARE(f.state().editorFocusRequest(), requests + 1);
    }

    void leavingWorksWhateverTheBoard()
    {
        Fixture f;
        f.focusOn(T::item(99));
        // Leaving needs no stop to act on, so it works with a focus whose target is gone.
        QVERIFY(f.perform(K::leave));
        QVERIFY(!f.focus.focusedTarget());
    }

    void entryOfATarget_data()
    {
        QTest::addColumn<BoardFocusTarget>("target");
        QTest::addColumn<QStringList>("collapsed");
        QTest::addColumn<int>("index");
        QTest::newRow("a todo") << T::todo(1) << QStringList {} << 0;
        // -1 stands for an empty result, because the column is a plain int.
        QTest::newRow("the status") << T::status() << QStringList {} << -1;
        QTest::newRow("a pick in its block") << T::pick("A") << QStringList {} << 1;
        QTest::newRow("inside an open section") << T::item(8) << QStringList {} << 2;
        // The same item as in the row above; once its section is closed there is no entry to
        // scroll to.
        QTest::newRow("inside a collapsed section") << T::item(8) << QStringList { "Details" } << -1;
    }
    void entryOfATarget()
    {
        QFETCH(BoardFocusTarget, target);
        QFETCH(QStringList, collapsed);
        const QList<BoardListEntry> entries = BoardListEntries::build(fixture());
        // The table holds a list because it is easy to write in a row; the function takes a set of
        // titles.
        const auto index = boardEntryIndex(target, entries, QSet<QString>(collapsed.cbegin(), collapsed.cend()));
        QTEST(int(index.value_or(-1)), "index");
    }
};

HALVERY_TEST(BoardFocusTest);
#include "tst_boardfocus.moc"
