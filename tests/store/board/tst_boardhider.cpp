// Hiding board elements on the shown board, and following an element from
// one board to a later one.

#include "store/board/BoardHider.h"
#include "store/board/BoardSwipeHold.h"
#include "support/TestMain.h"

#include <QtCore/QRandomGenerator>

using namespace halvery;

using OptionalTarget = std::optional<BoardTarget>;
// Lets a table column hold "no target", the expected answer when an element cannot be followed.
Q_DECLARE_METATYPE(OptionalTarget)

namespace {

// The first argument is the text of the whole board. Line numbers in the tests count from 0 within
// it.
BoardView board(const QString &hiderText, QList<BoardBlock> blocks = {})
{
    BoardView b;
    b.id = QStringLiteral("s");
    b.text = hiderText;
    b.blocks = std::move(blocks);
    return b;
}

// The runs are built by hand and not parsed from the board's text, so a test that changes the text
// must adjust the runs and their lines too.
SegmentView markdown(qint64 line, QList<ListRun> runs)
{
    return SegmentView { SegmentView::Markdown { line, std::move(runs) } };
}

// The text may span several lines; `line` is the number of the first.
ListRun hiderText(const QString &t, qint64 line)
{
    return ListRun { ListRun::Text { t, line, false } };
}

// `inner` holds the runs below the item, sub-lists among them. A heading is set afterwards by the
// tests that need one.
ListItem hiderItem(qint64 line, const QString &t, QList<ListRun> inner = {})
{
    ListItem i;
    i.line = line;
    i.text = t;
    i.inner = std::move(inner);
    return i;
}

ListRun hiderList(QList<ListItem> items)
{
    return ListRun { ListRun::List { std::move(items), false } };
}

ListRun hiderSection(qint64 line, const QString &title, QList<ListRun> runs)
{
    return ListRun { ListRun::Section { line, title, std::move(runs), false } };
}

ListRun copyRun(qint64 line, const QString &t)
{
    return ListRun { ListRun::Copy { line, t, false } };
}

// Works for markdown and section segments. With another kind `std::get` throws, so a caller has to
// know what it is asking for.
QList<ListRun> runsOf(const BoardView &b, qsizetype block = 0, qsizetype segment = 0)
{
    const SegmentView &s = b.blocks.at(block).segments.at(segment);
    if (const auto *m = std::get_if<SegmentView::Markdown>(&s.value))
        return m->runs;
    return std::get<SegmentView::Section>(s.value).runs;
}

// A random run tree over `lines` lines; line numbers may fall anywhere.
QList<ListRun> randomRuns(QRandomGenerator &random, qint64 lines, int depth)
{
    QList<ListRun> out;
    // Between 0 and 3 runs, so empty lists occur at each depth.
    const int count = random.bounded(4);
    for (int i = 0; i < count; ++i) {
        // Goes from one before the board to two past its last line: with 4 lines, numbered 0 to 3,
        // the values are -1 to 5.
        const qint64 line = random.bounded(int(lines + 3)) - 1;
        // Lists and sections are possible down to depth 2. At depth 3 just the three kinds without
        // children remain, which ends the recursion.
        switch (random.bounded(depth > 2 ? 3 : 5)) {
        case 0:
            out << hiderText(random.bounded(2) ? QStringLiteral("a\n\nb") : QStringLiteral("p"), line);
            break;
        case 1:
            out << copyRun(line, QStringLiteral("c\nd"));
            break;
        case 2:
            out << ListRun { ListRun::Run { line, QStringLiteral("make"), false } };
            break;
        case 3: {
            QList<ListItem> items;
            // The upper bound is exclusive, so there are one or two items and `items.first()`
            // below is always valid.
            for (int k = random.bounded(1, 3); k > 0; --k)
                items << hiderItem(random.bounded(int(lines)), QStringLiteral("i"), randomRuns(random, lines, depth + 1));
            if (random.bounded(2))
                items.first().heading = ListHeading { QStringLiteral("T"), random.bounded(int(lines)), false };
            out << hiderList(items);
            break;
        }
        default:
            out << hiderSection(line, QStringLiteral("S"), randomRuns(random, lines, depth + 1));
        }
    }
    return out;
}

// Starts a new hider from the unchanged board each time, so a test can try several targets on one
// board. To hide twice, pass the result back in.
BoardView hidden(const BoardView &b, const BoardTarget &target)
{
    BoardHider hider(b);
    hider.hide(target);
    return hider.result();
}

// For the targets named by a single line. Blocks and sections go by index and progress by nothing,
// so those are written out.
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
            { BoardBlock { 0, { markdown(0, { hiderText("a\nb", 0) }) } }, BoardBlock { 2, { markdown(2, { hiderText("c\nd", 2) }) } } });
        b.changedLines = { 1, 3 };
        const QList<BoardPendingDelete> deletes { { BoardTarget { BoardTarget::Block { 0 } }, b, 1 } };
        const BoardView once = BoardHider::hidingPendingDeletes(b, deletes);
        QCOMPARE(once.text, QStringLiteral("\n\nc\nd"));
        QCOMPARE(once.blocks.size(), 2);
        // The block itself stays as an empty one. If it were removed, index 1 in the next delete
        // would no longer mean the block with "c".
        QVERIFY(once.blocks.first().segments.isEmpty());
        QCOMPARE(once.changedLines, (QList<qint64> { 3 }));
        // A second delete by index works on the first one's result.
        const BoardView twice = BoardHider::hidingPendingDeletes(
            b, deletes + QList<BoardPendingDelete> { { BoardTarget { BoardTarget::Block { 1 } }, b, 2 } });
        // Four empty lines are joined by three line breaks, so the line count is still four.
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

        // Two progress tags, one of them inside a code fence. The fenced one is sample text and
        // must survive.
        BoardView p = board("```\n<progress>old</progress>\n```\n  <progress>5/9</progress>\nend");
        // The tag in the text is not enough: as long as the board has no progress value, nothing
        // is hidden.
        QCOMPARE(hidden(p, BoardTarget { BoardTarget::Progress {} }), p); // no progress: nothing
        p.progress = QStringLiteral("5/9");
        const BoardView gone = hidden(p, BoardTarget { BoardTarget::Progress {} });
        QVERIFY(!gone.progress);
        // The whole line is emptied, indentation included, and the fence is left as it was.
        QCOMPARE(gone.text, QStringLiteral("```\n<progress>old</progress>\n```\n\nend"));
    }

    void runsPreferATopLevelSegment()
    {
        const QList<ListRun> nested { hiderList({ hiderItem(0, "step", { ListRun { ListRun::Run { 1, "make", false } } }) }) };
        const BoardView b = board("- step\n  make\nmake",
            { BoardBlock { 0, { markdown(0, nested), SegmentView { SegmentView::Run { 1, "make" } } } } });
        const BoardView top = hidden(b, at<BoardTarget::Run>(1));
        QCOMPARE(top.blocks.first().segments.size(), 1); // the run segment went
        // One call removes one match. The copy inside the list is untouched although it has the
        // same line.
        QCOMPARE(std::get<SegmentView::Markdown>(top.blocks.first().segments.first().value).runs, nested);
        QCOMPARE(top.text, QStringLiteral("- step\n\nmake"));

        // With the segment gone, the same target now reaches the nested run. The item "step" stays
        // and just loses what was inside it.
        const BoardView again = hidden(top, at<BoardTarget::Run>(1));
        const auto &runs = std::get<SegmentView::Markdown>(again.blocks.first().segments.first().value).runs;
        QVERIFY(std::get<ListRun::List>(runs.first().value).items.first().inner.isEmpty());
        QCOMPARE(hidden(b, at<BoardTarget::Media>(1)), b); // wrong kind
    }

    void itemsTakeTheirSubItemsAndPassOnTheHeading()
    {
        ListItem first = hiderItem(1, "one", { hiderList({ hiderItem(2, "sub") }) });
        // The heading belongs to the list but is stored on its first item, so hiding that item
        // could lose it.
        first.heading = ListHeading { "Pick", 0, false };
        const BoardView b = board("Pick\n- one\n  - sub\n- two\nafter",
            { BoardBlock { 0, { markdown(0, { hiderList({ first, hiderItem(3, "two") }) }) } } });
        const BoardView withoutOne = hidden(b, at<BoardTarget::Item>(1));
        QCOMPARE(withoutOne.text, QStringLiteral("Pick\n\n\n- two\nafter"));
        const auto &items = std::get<ListRun::List>(
            std::get<SegmentView::Markdown>(withoutOne.blocks.first().segments.first().value).runs.first().value)
                                .items;
        QCOMPARE(items.size(), 1);
        // "two" is now first and has taken over the heading unchanged.
        QCOMPARE(items.first().heading, first.heading);

        // The last item takes the list and its heading line with it.
        const BoardView empty = hidden(withoutOne, at<BoardTarget::Item>(3));
        QCOMPARE(empty.text, QStringLiteral("\n\n\n\nafter"));
        QVERIFY(std::get<SegmentView::Markdown>(empty.blocks.first().segments.first().value).runs.isEmpty());
    }

    void paragraphsAndEmptiedBlocks()
    {
        const BoardView b = board("p1\np1b\n\np2", { BoardBlock { 0, { markdown(0, { hiderText("p1\np1b\n\np2", 0) }) } } });
        const BoardView second = hidden(b, at<BoardTarget::Paragraph>(3));
        QCOMPARE(second.text, QStringLiteral("p1\np1b\n\n"));
        QCOMPARE(hidden(b, at<BoardTarget::Paragraph>(1)), b); // not a paragraph's first line
        const BoardView all = hidden(second, at<BoardTarget::Paragraph>(0));
        QCOMPARE(all.text, QStringLiteral("\n\n\n"));
        // With the last paragraph the run and its segment go too, while the block is kept in the
        // list.
        QVERIFY(all.blocks.first().segments.isEmpty());
    }

    void copyBoxesAndSections()
    {
        // The box is never closed. The opening line and the first content line are emptied, and
        // "more" stays in the text.
        const BoardView open = board("<copy>\nabc\nmore", { BoardBlock { 0, { SegmentView { SegmentView::Copy { 1, "abc\nmore" } } } } });
        QCOMPARE(hidden(open, at<BoardTarget::Copy>(1)).text, QStringLiteral("\n\nmore"));
        const BoardView closed = board("<copy>\nabc\n </copy>\nz", { BoardBlock { 0, { SegmentView { SegmentView::Copy { 1, "abc" } } } } });
        QCOMPARE(hidden(closed, at<BoardTarget::Copy>(1)).text, QStringLiteral("\n\n\nz"));

        const BoardView s = board("intro\n## S\nbody\n\nafter",
            { BoardBlock { 0,
                { markdown(0, { hiderText("intro", 0) }), SegmentView { SegmentView::Section { 2, "S", { hiderText("body", 2) } } },
                    markdown(4, { hiderText("after", 4) }) } } });
        // The two numbers are the block and the segment inside it, here the second segment of the
        // first block.
        const BoardView gone = hidden(s, BoardTarget { BoardTarget::Section { 0, 1 } });
        QCOMPARE(gone.text, QStringLiteral("intro\n\n\n\nafter"));
        // An empty markdown segment takes the place of the section, so "after" is still segment 2
        // and a later target by index finds it.
        QCOMPARE(gone.blocks.first().segments.at(1), markdown(2, {}));
        QCOMPARE(hidden(s, BoardTarget { BoardTarget::Section { 0, 0 } }), s); // not a section
    }

    void itemsAndParagraphsAtAnyDepth()
    {
        // The first match in board order goes; a later one with the same line stays.
        const QList<ListRun> runs { hiderSection(0, "S", { hiderList({ hiderItem(1, "x", { hiderText("deep", 2) }) }) }), hiderText("deep", 2) };
        const BoardView b = board("## S\n- x\n  deep", { BoardBlock { 0, { markdown(0, runs) } } });
        const BoardView noDeep = hidden(b, at<BoardTarget::Paragraph>(2));
        QCOMPARE(noDeep.text, QStringLiteral("## S\n- x\n"));
        const QList<ListRun> after = runsOf(noDeep);
        // The section and the later "deep" are both there; the match inside the section went
        // because it comes first.
        QCOMPARE(after.size(), 2);
        QVERIFY(std::get<ListRun::List>(std::get<ListRun::Section>(after.first().value).runs.first().value)
                    .items.first()
                    .inner.isEmpty());

        // A sub-item goes, its parent stays and loses the emptied sub-list.
        const BoardView nested = board("- p\n  - s", { BoardBlock { 0, { markdown(0, { hiderList({ hiderItem(0, "p", { hiderList({ hiderItem(1, "s") }) }) }) }) } } });
        const BoardView noSub = hidden(nested, at<BoardTarget::Item>(1));
        QCOMPARE(noSub.text, QStringLiteral("- p\n"));
        QVERIFY(std::get<ListRun::List>(runsOf(noSub).first().value).items.first().inner.isEmpty());
    }

    void listsByHeadingLine()
    {
        ListItem titled = hiderItem(1, "one");
        titled.heading = ListHeading { "Pick", 0, false };
        // Up to the next run's start: a copy box starts at its opening line.
        const BoardView b = board("Pick\n- one\n<copy>\nc\n</copy>",
            { BoardBlock { 0, { markdown(0, { hiderList({ titled }), copyRun(3, "c") }) } } });
        const BoardView gone = hidden(b, at<BoardTarget::List>(0));
        QCOMPARE(gone.text, QStringLiteral("\n\n<copy>\nc\n</copy>"));
        QCOMPARE(runsOf(gone).size(), 1);

        // Lists without a heading, and lists inside items or nested sections, are not found.
        ListItem inner = hiderItem(2, "in");
        inner.heading = ListHeading { "Inner", 1, false };
        const BoardView deep = board("- p\nInner\n- in\n## S\nx",
            { BoardBlock { 0, { markdown(0, { hiderList({ hiderItem(0, "p", { hiderList({ inner }) }) }), hiderSection(4, "S", { hiderList({ inner }) }) }) } } });
        QCOMPARE(hidden(deep, at<BoardTarget::List>(1)), deep);
        QCOMPARE(hidden(deep, at<BoardTarget::List>(0)), deep);
    }

    void nestedSectionWithoutItsEnd()
    {
        const BoardView b = board("intro\n## S\nbody\nmore\nlast",
            { BoardBlock { 0, { markdown(0, { hiderText("intro", 0), hiderSection(2, "S", { hiderText("body", 2) }), hiderText("more\nlast", 3) }) } } });
        const BoardView gone = hidden(b, at<BoardTarget::NestedSection>(2));
        QCOMPARE(gone.text, QStringLiteral("intro\n\n\nmore\nlast"));
        const BoardView closed = board("## S\nbody\n</section>\nx",
            { BoardBlock { 0, { markdown(0, { hiderSection(1, "S", { hiderText("body", 1) }), hiderText("x", 3) }) } } });
        QCOMPARE(hidden(closed, at<BoardTarget::NestedSection>(1)).text, QStringLiteral("\n\n\nx"));
    }

    void noTargetChangesTheLineCount()
    {
        // The seed is fixed, so a failing round comes back on the next run. Adding or removing a
        // random call changes the rounds after it.
        QRandomGenerator random(20261214);
        for (int round = 0; round < 400; ++round) {
            const qint64 lines = random.bounded(1, 12);
            QStringList hiderText;
            for (qint64 i = 0; i < lines; ++i)
                hiderText << QStringLiteral("line %1").arg(i);
            QList<BoardBlock> blocks;
            // One to three blocks whose first lines are drawn independently, so they may be out of
            // order or equal.
            for (int k = random.bounded(1, 4); k > 0; --k)
                blocks << BoardBlock { random.bounded(int(lines)), { markdown(0, randomRuns(random, lines, 0)) } };
            BoardView b = board(hiderText.join(QLatin1Char('\n')), blocks);
            for (qint64 i = 0; i < lines; ++i) {
                // About a third of the lines are marked, in ascending order and without
                // duplicates, which the check at the end relies on.
                if (random.bounded(3) == 0)
                    b.changedLines << i;
            }
            // From -1 to one past the last line, so some targets lie outside the board.
            const qint64 line = random.bounded(int(lines + 2)) - 1;
            // The block index goes up to 3 with at most three blocks, so it can miss. The blocks
            // here hold markdown segments alone, so a section target finds no section.
            const QList<BoardTarget> targets { at<BoardTarget::Item>(line), at<BoardTarget::Paragraph>(line),
                at<BoardTarget::Run>(line), at<BoardTarget::Media>(line), at<BoardTarget::Copy>(line),
                at<BoardTarget::List>(line), at<BoardTarget::NestedSection>(line), at<BoardTarget::Todo>(line),
                BoardTarget { BoardTarget::Block { random.bounded(4) } },
                BoardTarget { BoardTarget::Section { random.bounded(3), random.bounded(3) } } };
            const BoardTarget &target = targets.at(random.bounded(int(targets.size())));
            const BoardView after = hidden(b, target);
            // Equal numbers of line breaks mean equal numbers of lines, whatever was hidden and
            // even if nothing was.
            QCOMPARE(after.text.count(QLatin1Char('\n')), b.text.count(QLatin1Char('\n')));
            // What stays changed is what was changed, in order.
            qsizetype at = 0;
            for (qint64 changed : after.changedLines) {
                // The search only moves forward. With 1, 3, 5 before and 1, 5 after it skips 3 and
                // finds both; with 5, 1 it would run off the end and fail.
                while (at < b.changedLines.size() && b.changedLines.at(at) != changed)
                    ++at;
                QVERIFY2(at < b.changedLines.size(), "changed lines are no subsequence");
                // Steps past the match, so one old entry cannot account for two new ones.
                ++at;
            }
        }
    }

    void resolveFollowsAnElement_data()
    {
        QTest::addColumn<BoardTarget>("target");
        QTest::addColumn<BoardView>("frozen");
        QTest::addColumn<BoardView>("live");
        QTest::addColumn<OptionalTarget>("expected");
        const BoardView base = board("a\nb\nc", { BoardBlock { 0, {} }, BoardBlock { 2, {} } });
        // Differs from `base` in its time alone, so it does not count as an equal board and has to
        // be compared in earnest.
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
        // Index and first line still fit, but the text went from "c" to "C". A target must not end
        // up on content that was edited meanwhile.
        QTest::newRow("edited block") << BoardTarget { BoardTarget::Block { 1 } } << base
                                      << board("a\nb\nC", { BoardBlock { 0, {} }, BoardBlock { 2, {} } })
                                      << std::optional<BoardTarget>();
        BoardView progressed = later;
        progressed.progress = QStringLiteral("1/2");
        QTest::newRow("progress changed") << BoardTarget { BoardTarget::Progress {} } << base << progressed
                                          << std::optional<BoardTarget>();
        // The boards differ in time, but the progress is the same on both, so the target stays
        // valid.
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
        // Without a later board there is nothing to follow into, whatever the row expects
        // otherwise.
        QCOMPARE(BoardSwipeHold::resolve(target, frozen, std::nullopt), std::nullopt);
    }

    void holdsNest()
    {
        BoardSwipeHold hold;
        hold.begin("s", board("first"));
        // A second hold on the same session must not replace the board that the first one froze.
        hold.begin("s", board("second"));
        hold.end("s");
        // Two begins and one end: the hold is still on and shows the first board. It takes the
        // second end to release it.
        QCOMPARE(hold.heldBoard("s")->text, QStringLiteral("first"));
        hold.end("s");
        QVERIFY(!hold.heldBoard("s"));
        // One end too many leaves the session not held.
        hold.end("s");
        QVERIFY(!hold.heldBoard("s"));
    }
};

HALVERY_TEST(BoardHiderTest);
#include "tst_boardhider.moc"
