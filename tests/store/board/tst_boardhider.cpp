// Hiding board elements on the shown board, and following an element from
// one board to a later one.

#include "store/board/BoardHider.h"
#include "store/board/BoardSwipeHold.h"
#include "support/TestMain.h"

using namespace halvery;

using OptionalTarget = std::optional<BoardTarget>;
Q_DECLARE_METATYPE(OptionalTarget)

namespace {

BoardView board(const QString &text, QList<BoardBlock> blocks = {})
{
    BoardView b;
    b.id = QStringLiteral("s");
    b.text = text;
    b.blocks = std::move(blocks);
    return b;
}

SegmentView markdown(qint64 line, QList<ListRun> runs)
{
    return SegmentView { SegmentView::Markdown { line, std::move(runs) } };
}

ListRun text(const QString &t, qint64 line)
{
    return ListRun { ListRun::Text { t, line, false } };
}

ListItem item(qint64 line, const QString &t, QList<ListRun> inner = {})
{
    ListItem i;
    i.line = line;
    i.text = t;
    i.inner = std::move(inner);
    return i;
}

ListRun list(QList<ListItem> items)
{
    return ListRun { ListRun::List { std::move(items), false } };
}

BoardView hidden(const BoardView &b, const BoardTarget &target)
{
    BoardHider hider(b);
    hider.hide(target);
    return hider.result();
}

template <class T> BoardTarget at(qint64 line)
{
    return BoardTarget { T { line } };
}

} // namespace

class BoardHiderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocksKeepTheirPlaceAndLinesTheirNumbers()
    {
        BoardView b = board("a\nb\nc\nd",
            { BoardBlock { 0, { markdown(0, { text("a\nb", 0) }) } }, BoardBlock { 2, { markdown(2, { text("c\nd", 2) }) } } });
        b.changedLines = { 1, 3 };
        const QList<BoardPendingDelete> deletes { { BoardTarget { BoardTarget::Block { 0 } }, b, 1 } };
        const BoardView once = BoardHider::hidingPendingDeletes(b, deletes);
        QCOMPARE(once.text, QStringLiteral("\n\nc\nd"));
        QCOMPARE(once.blocks.size(), 2);
        QVERIFY(once.blocks.first().segments.isEmpty());
        QCOMPARE(once.changedLines, (QList<qint64> { 3 }));
        // A second delete by index works on the first one's result.
        const BoardView twice = BoardHider::hidingPendingDeletes(
            b, deletes + QList<BoardPendingDelete> { { BoardTarget { BoardTarget::Block { 1 } }, b, 2 } });
        QCOMPARE(twice.text, QStringLiteral("\n\n\n"));
        QCOMPARE(BoardHider::hidingPendingDeletes(b, {}), b);
        // Out of range: nothing changes.
        QCOMPARE(hidden(b, BoardTarget { BoardTarget::Block { 5 } }), b);
    }

    void todosAndProgress()
    {
        BoardView b = board("x\n- a - b\nz");
        b.todos = { TodoItem { "a", TodoState::pending, 1 }, TodoItem { "b", TodoState::done, 1 } };
        const BoardView both = hidden(b, at<BoardTarget::Todo>(1));
        QVERIFY(both.todos.isEmpty());
        QCOMPARE(both.text, QStringLiteral("x\n\nz"));
        QCOMPARE(hidden(b, at<BoardTarget::Todo>(2)), b);

        BoardView p = board("```\n<progress>old</progress>\n```\n  <progress>5/9</progress>\nend");
        QCOMPARE(hidden(p, BoardTarget { BoardTarget::Progress {} }), p); // no progress: nothing
        p.progress = QStringLiteral("5/9");
        const BoardView gone = hidden(p, BoardTarget { BoardTarget::Progress {} });
        QVERIFY(!gone.progress);
        QCOMPARE(gone.text, QStringLiteral("```\n<progress>old</progress>\n```\n\nend"));
    }

    void runsPreferATopLevelSegment()
    {
        const QList<ListRun> nested { list({ item(0, "step", { ListRun { ListRun::Run { 1, "make", false } } }) }) };
        const BoardView b = board("- step\n  make\nmake",
            { BoardBlock { 0, { markdown(0, nested), SegmentView { SegmentView::Run { 1, "make" } } } } });
        const BoardView top = hidden(b, at<BoardTarget::Run>(1));
        QCOMPARE(top.blocks.first().segments.size(), 1); // the run segment went
        QCOMPARE(std::get<SegmentView::Markdown>(top.blocks.first().segments.first().value).runs, nested);
        QCOMPARE(top.text, QStringLiteral("- step\n\nmake"));

        const BoardView again = hidden(top, at<BoardTarget::Run>(1));
        const auto &runs = std::get<SegmentView::Markdown>(again.blocks.first().segments.first().value).runs;
        QVERIFY(std::get<ListRun::List>(runs.first().value).items.first().inner.isEmpty());
        QCOMPARE(hidden(b, at<BoardTarget::Media>(1)), b); // wrong kind
    }

    void itemsTakeTheirSubItemsAndPassOnTheHeading()
    {
        ListItem first = item(1, "one", { list({ item(2, "sub") }) });
        first.heading = ListHeading { "Pick", 0, false };
        const BoardView b = board("Pick\n- one\n  - sub\n- two\nafter",
            { BoardBlock { 0, { markdown(0, { list({ first, item(3, "two") }) }) } } });
        const BoardView withoutOne = hidden(b, at<BoardTarget::Item>(1));
        QCOMPARE(withoutOne.text, QStringLiteral("Pick\n\n\n- two\nafter"));
        const auto &items = std::get<ListRun::List>(
            std::get<SegmentView::Markdown>(withoutOne.blocks.first().segments.first().value).runs.first().value)
                                .items;
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().heading, first.heading);

        // The last item takes the list and its heading line with it.
        const BoardView empty = hidden(withoutOne, at<BoardTarget::Item>(3));
        QCOMPARE(empty.text, QStringLiteral("\n\n\n\nafter"));
        QVERIFY(std::get<SegmentView::Markdown>(empty.blocks.first().segments.first().value).runs.isEmpty());
    }

    void paragraphsAndEmptiedBlocks()
    {
        const BoardView b = board("p1\np1b\n\np2", { BoardBlock { 0, { markdown(0, { text("p1\np1b\n\np2", 0) }) } } });
        const BoardView second = hidden(b, at<BoardTarget::Paragraph>(3));
        QCOMPARE(second.text, QStringLiteral("p1\np1b\n\n"));
        QCOMPARE(hidden(b, at<BoardTarget::Paragraph>(1)), b); // not a paragraph's first line
        const BoardView all = hidden(second, at<BoardTarget::Paragraph>(0));
        QCOMPARE(all.text, QStringLiteral("\n\n\n"));
        QVERIFY(all.blocks.first().segments.isEmpty());
    }

    void copyBoxesAndSections()
    {
        const BoardView open = board("<copy>\nabc\nmore", { BoardBlock { 0, { SegmentView { SegmentView::Copy { 1, "abc\nmore" } } } } });
        QCOMPARE(hidden(open, at<BoardTarget::Copy>(1)).text, QStringLiteral("\n\nmore"));
        const BoardView closed = board("<copy>\nabc\n </copy>\nz", { BoardBlock { 0, { SegmentView { SegmentView::Copy { 1, "abc" } } } } });
        QCOMPARE(hidden(closed, at<BoardTarget::Copy>(1)).text, QStringLiteral("\n\n\nz"));

        const BoardView s = board("intro\n## S\nbody\n\nafter",
            { BoardBlock { 0,
                { markdown(0, { text("intro", 0) }), SegmentView { SegmentView::Section { 2, "S", { text("body", 2) } } },
                    markdown(4, { text("after", 4) }) } } });
        const BoardView gone = hidden(s, BoardTarget { BoardTarget::Section { 0, 1 } });
        QCOMPARE(gone.text, QStringLiteral("intro\n\n\n\nafter"));
        QCOMPARE(gone.blocks.first().segments.at(1), markdown(2, {}));
        QCOMPARE(hidden(s, BoardTarget { BoardTarget::Section { 0, 0 } }), s); // not a section
    }

    void resolveFollowsAnElement_data()
    {
        QTest::addColumn<BoardTarget>("target");
        QTest::addColumn<BoardView>("frozen");
        QTest::addColumn<BoardView>("live");
        QTest::addColumn<OptionalTarget>("expected");
        const BoardView base = board("a\nb\nc", { BoardBlock { 0, {} }, BoardBlock { 2, {} } });
        BoardView later = base;
        later.updatedAt = 2;
        QTest::newRow("equal boards keep any target") << at<BoardTarget::Item>(99) << base << base
                                                      << std::optional(at<BoardTarget::Item>(99));
        QTest::newRow("same text on the same line") << at<BoardTarget::Item>(1) << base << board("x\nb\nb")
                                                    << std::optional(at<BoardTarget::Item>(1));
        QTest::newRow("moved down once") << at<BoardTarget::Todo>(1) << base << board("n\nn\nn\na\nb\nc")
                                         << std::optional(at<BoardTarget::Todo>(4));
        QTest::newRow("moved and doubled") << at<BoardTarget::Todo>(1) << base << board("b\nx\nb")
                                           << std::optional<BoardTarget>();
        QTest::newRow("block below a new block")
            << BoardTarget { BoardTarget::Block { 1 } } << base
            << board("new\na\nb\nc", { BoardBlock { 0, {} }, BoardBlock { 1, {} }, BoardBlock { 3, {} } })
            << std::optional(BoardTarget { BoardTarget::Block { 2 } });
        QTest::newRow("edited block") << BoardTarget { BoardTarget::Block { 1 } } << base
                                      << board("a\nb\nC", { BoardBlock { 0, {} }, BoardBlock { 2, {} } })
                                      << std::optional<BoardTarget>();
        BoardView progressed = later;
        progressed.progress = QStringLiteral("1/2");
        QTest::newRow("progress changed") << BoardTarget { BoardTarget::Progress {} } << base << progressed
                                          << std::optional<BoardTarget>();
        QTest::newRow("progress same") << BoardTarget { BoardTarget::Progress {} } << base << later
                                       << std::optional(BoardTarget { BoardTarget::Progress {} });
    }

    void resolveFollowsAnElement()
    {
        QFETCH(BoardTarget, target);
        QFETCH(BoardView, frozen);
        QFETCH(BoardView, live);
        QFETCH(OptionalTarget, expected);
        QCOMPARE(BoardSwipeHold::resolve(target, frozen, live), expected);
        QCOMPARE(BoardSwipeHold::resolve(target, frozen, std::nullopt), std::nullopt);
    }

    void holdsNest()
    {
        BoardSwipeHold hold;
        hold.begin("s", board("first"));
        hold.begin("s", board("second"));
        hold.end("s");
        QCOMPARE(hold.heldBoard("s")->text, QStringLiteral("first"));
        hold.end("s");
        QVERIFY(!hold.heldBoard("s"));
        hold.end("s");
        QVERIFY(!hold.heldBoard("s"));
    }
};

HALVERY_TEST(BoardHiderTest);
#include "tst_boardhider.moc"
