// Board runs flattened into rows, and the line rules around them.

#include "store/board/BoardRows.h"
#include "support/TestMain.h"

using namespace halvery;

using LineRanges = QList<BoardLineRange>;
using OptionalRange = std::optional<BoardLineRange>;
// QTest::addColumn and QFETCH move values through the metatype system, so the optional range that
// statusLines_data uses as a column type is declared here.
Q_DECLARE_METATYPE(OptionalRange)
using OptionalAnswer = std::optional<QString>;

namespace {

// The line is the board line on which the text starts. Later lines and paragraphs of the same run
// are counted on from it.
ListRun text(const QString &t, qint64 line, bool gap = false)
{
    return ListRun { ListRun::Text { t, line, gap } };
}

// Builds a plain bullet item. Leaving the answer out is what makes it a plain item and not an
// option; an empty string still counts as an answer, as pickableItems_data shows.
ListItem listItem(
    qint64 line, const QString &t, QList<ListRun> inner = {}, std::optional<QString> answer = std::nullopt)
{
    ListItem i;
    i.line = line;
    i.text = t;
    i.marker = QStringLiteral("-");
    i.inner = std::move(inner);
    i.answer = std::move(answer);
    return i;
}

// Builds a sub-option in which the letter serves three times: "b" gives the text "sub b", the
// marker "b)" and the answer "b". Setting isLettered is what leads to the subOption gap in the
// rows.
ListItem lettered(qint64 line, const QString &letter, bool gap = false)
{
    ListItem i = listItem(line, QStringLiteral("sub ") + letter, {}, letter);
    i.isLettered = true;
    i.marker = letter + QLatin1Char(')');
    i.hasGapBefore = gap;
    return i;
}

// The gap given here belongs to the list as a whole and is separate from the hasGapBefore of its
// items. The first item takes its gap from the list, the later ones from themselves.
ListRun list(QList<ListItem> items, bool gap = false)
{
    return ListRun { ListRun::List { std::move(items), gap } };
}

ListRun section(qint64 line, const QString &title, QList<ListRun> runs)
{
    return ListRun { ListRun::Section { line, title, std::move(runs), false } };
}

ListRun copy(qint64 line, const QString &t)
{
    return ListRun { ListRun::Copy { line, t, false } };
}

// Reduces rows to one field, so that a single comparison checks the number of rows and their order
// along with the gaps.
QList<BoardRowGap> gaps(const QList<BoardRow> &rows)
{
    QList<BoardRowGap> out;
    for (const BoardRow &row : rows)
        out << row.gap;
    return out;
}

QList<qint64> depths(const QList<BoardRow> &rows)
{
    QList<qint64> out;
    for (const BoardRow &row : rows)
        out << row.depth;
    return out;
}

QList<qint64> paragraphLines(const QList<TextParagraph> &ps)
{
    QList<qint64> out;
    for (const TextParagraph &p : ps)
        out << p.line;
    return out;
}

} // namespace

// The tests build runs by hand with the helpers above and give them explicit line numbers, since
// gaps, change marks and ranges are worked out from those numbers and flags and not from a parsed
// board.
class BoardRowsTest : public QObject
{
    Q_OBJECT

    using G = BoardRowGap;

private Q_SLOTS:
    // The very first row gets no gap at depth 0 only. Deeper down the same row gets an item gap,
    // or a paragraph gap when its run has a gap before it, because it then follows the row of its
    // parent.
    void gapsFollowTheRunsAndItems_data()
    {
        QTest::addColumn<QList<ListRun>>("runs");
        QTest::addColumn<qint64>("depth");
        QTest::addColumn<QList<BoardRowGap>>("expected");

        // A heading on an item becomes a row of its own in front of that item, so the two items
        // below give three rows, and it is the title that takes the none gap.
        ListItem titled = listItem(1, "one");
        titled.heading = ListHeading { "Pick one", 0, false };
        QTest::newRow("empty") << QList<ListRun> {} << qint64(0) << QList<G> {};
        QTest::newRow("titled list at depth 0") << QList<ListRun> { list({ titled, listItem(2, "two") }) } << qint64(0)
                                                << QList<G> { G::none, G::item, G::item };
        QTest::newRow("only the first row at depth 0 has none") << QList<ListRun> { text("a", 0), text("b", 2),
            text("c", 4, true) } << qint64(0) << QList<G> { G::none, G::item, G::paragraph };
        QTest::newRow("first row at depth 1") << QList<ListRun> { text("a", 0) } << qint64(1) << QList<G> { G::item };
        QTest::newRow("first row at depth 1 with a gap")
            << QList<ListRun> { text("a", 0, true) } << qint64(1) << QList<G> { G::paragraph };
        // One run can yield several rows: the blank line splits "a\n\nb" in two, and the second
        // paragraph gets a paragraph gap even though the run itself is flagged as having none.
        QTest::newRow("later paragraphs of a run")
            << QList<ListRun> { text("a\n\nb", 0) } << qint64(1) << QList<G> { G::item, G::paragraph };
        // Both options are flagged with a gap, yet the first gets an item gap because the list's
        // own flag, false here, decides for it. The second reads its own flag and gets a paragraph
        // gap.
        QTest::newRow("first item's own gap is not read")
            << QList<ListRun> { text("a", 0), list({ lettered(1, "a", true), lettered(2, "b", true) }) } << qint64(0)
            << QList<G> { G::none, G::item, G::paragraph };
        // Lettered options keep their base gap at depth 0 and take the small gap below.
        QTest::newRow("lettered at depth 1") << QList<ListRun> { list({ lettered(1, "a", true), lettered(2, "b") }) }
                                             << qint64(1) << QList<G> { G::subOption, G::subOption };
        // The item after one with sub-options gets a paragraph gap, once.
        ListItem parent = listItem(0, "parent", { list({ lettered(1, "a"), lettered(2, "b") }) }, QStringLiteral("1"));
        // The parent gives three rows, itself and its two sub-options. "next" then gets a
        // paragraph gap without being flagged for one, and "after" is back to the item gap.
        QTest::newRow("item after sub-options")
            << QList<ListRun> { list({ parent, listItem(3, "next"), listItem(4, "after") }) } << qint64(0)
            << QList<G> { G::none, G::subOption, G::subOption, G::paragraph, G::item };
    }

    void gapsFollowTheRunsAndItems()
    {
        QFETCH(QList<ListRun>, runs);
        QFETCH(qint64, depth);
        QFETCH(QList<BoardRowGap>, expected);
        // The empty second argument is the set of changed lines, which plays no part in the gaps.
        QCOMPARE(gaps(boardRows(runs, {}, depth)), expected);
    }

    // Every line in use is listed as changed, so a false flag must come from the kind of row and
    // not from its line. Text and plain items take the mark; the option, copy, run, media and
    // section rows do not.
    void changeMarks()
    {
        const QSet<qint64> changed { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
        ListItem pickable = listItem(1, "pick", {}, QStringLiteral("1"));
        ListItem plain = listItem(2, "plain");
        ListItem untitled = listItem(3, "other");
        untitled.heading = ListHeading { "T", std::nullopt, false };
        const QList<BoardRow> rows = boardRows(
            { text("p", 0), list({ pickable, plain }), copy(4, "c"), ListRun { ListRun::Run { 5, "make x", false } },
                ListRun { ListRun::Media { 6, "a.png", "", false } }, section(7, "S", {}) },
            changed, 0);
        QList<bool> flags;
        for (const BoardRow &row : rows)
            flags << row.isChanged;
        QCOMPARE(flags, (QList<bool> { true, false, true, false, false, false, false }));
        // A title without a line is tested against line -1.
        QVERIFY(!boardRows({ list({ untitled }) }, changed, 0).first().isChanged);
        QVERIFY(boardRows({ list({ untitled }) }, { -1 }, 0).first().isChanged);
    }

    // An item needs an answer and a text free of fence lines to be pickable. The fence may be
    // indented, use backticks or tildes, and be left open, as in the last row.
    void pickableItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalAnswer>("answer");
        QTest::addColumn<bool>("pickable");
        QTest::newRow("answer") << "Use A" << OptionalAnswer("1") << true;
        QTest::newRow("empty answer") << "Use A" << OptionalAnswer("") << true;
        QTest::newRow("no answer") << "Use A" << OptionalAnswer() << false;
        QTest::newRow("fence line") << "Run\n  ```sh\nx\n```" << OptionalAnswer("1") << false;
        QTest::newRow("tilde fence") << "Run\n~~~\nx" << OptionalAnswer("1") << false;
    }

    void pickableItems()
    {
        QFETCH(QString, text);
        QFETCH(OptionalAnswer, answer);
        QFETCH(bool, pickable);
        QCOMPARE(isPickable(listItem(0, text, {}, answer)), pickable);
    }

    void paragraphsSplitAtBlankLinesOutsideFences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("lines");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("two blank lines") << "a\n\n\nb" << QList<qint64> { 10, 13 } << QStringList { "a", "b" };
        QTest::newRow("blank inside a fence")
            << "```\nx\n\ny\n```" << QList<qint64> { 10 } << QStringList { "```\nx\n\ny\n```" };
        QTest::newRow("tilde closes backtick")
            << "```\nx\n~~~\n\nb" << QList<qint64> { 10, 14 } << QStringList { "```\nx\n~~~", "b" };
        QTest::newRow("blank lines only") << " \n\t\n" << QList<qint64> {} << QStringList {};
        // CR LF pairs end lines at their LF, as the board's line numbers do.
        QTest::newRow("crlf") << "a\r\n\r\nb" << QList<qint64> { 10, 12 } << QStringList { "a\r", "b" };
    }

    void paragraphsSplitAtBlankLinesOutsideFences()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, lines);
        QFETCH(QStringList, texts);
        const QList<TextParagraph> ps = paragraphs(text, 10);
        QCOMPARE(paragraphLines(ps), lines);
        QStringList got;
        for (const TextParagraph &p : ps)
            got << p.text;
        QCOMPARE(got, texts);
    }

    void sectionsAndOptionBodies()
    {
        // A section under a plain item is a row one level deeper; under an
        // option it belongs to the option's body.
        const QList<BoardRow> plain
            = boardRows({ list({ listItem(0, "plain", { section(1, "S", { text("x", 2) }) }) }) }, {}, 0);
        // The two rows are the item and the section. The text inside the section travels with the
        // section's row and adds none of its own.
        QCOMPARE(plain.size(), 2);
        QVERIFY(plain.at(1).as<BoardRowNestedSection>());
        QCOMPARE(depths(plain), (QList<qint64> { 0, 1 }));
        const ListItem option = listItem(0, "opt", { section(1, "S", { text("x", 2) }) }, QStringLiteral("1"));
        QCOMPARE(boardRows({ list({ option }) }, {}, 0).size(), 1);

        // Without an answer nothing is split off: the body stays empty and the rest is the whole
        // of inner, in order.
        const ListItem notOption = listItem(0, "plain", { text("t", 1), copy(2, "c") });
        QVERIFY(optionBody(notOption).body.isEmpty());
        QCOMPARE(optionBody(notOption).rest, notOption.inner);

        // For an option, text moves to the body only until the first list, so "t1" goes there and
        // "t2" stays in the rest after the sub-options. The copy run goes to the body although it
        // also comes after the list.
        const QList<ListRun> inner { text("t1", 1), list({ lettered(2, "a") }), text("t2", 3), copy(4, "c") };
        const OptionBody split = optionBody(listItem(0, "opt", inner, QStringLiteral("1")));
        QCOMPARE(split.body, (QList<ListRun> { inner.at(0), inner.at(3) }));
        QCOMPARE(split.rest, (QList<ListRun> { inner.at(1), inner.at(2) }));
    }

    void lineArithmetic()
    {
        QCOMPARE(runEndLine(list({})), 0);
        QCOMPARE(runEndLine(section(9, "S", {})), 0);
        QCOMPARE(runEndLine(copy(5, "one")), 6);
        QCOMPARE(itemEndLine(listItem(4, "a\nb", { text("x\ny", 8) })), 9);
        // An option covers its body runs, not its sub-options.
        const ListItem option
            = listItem(2, "opt", { text("body", 3), list({ lettered(4, "a") }), copy(6, "c") }, QStringLiteral("1"));
        QCOMPARE(optionLines(option), (BoardLineRange { 2, 8 }));
        const auto lines = [](BoardRow::Content content) { return BoardRow { std::move(content) }.lines(); };
        QCOMPARE(lines(TextParagraph { "a\nb", 3 }), (BoardLineRange { 3, 5 }));
        QCOMPARE(lines(ListHeading { "T", std::nullopt, false }), (BoardLineRange { 0, 1 }));
        QCOMPARE(lines(BoardRowNestedSection { "S", 4, {} }), (BoardLineRange { 4, 5 }));
        QCOMPARE(lines(BoardRowNestedSection { "S", 4, { text("a\nb", 5) } }), (BoardLineRange { 4, 7 }));
        QCOMPARE(lines(BoardRowCopy { "", 4 }), (BoardLineRange { 4, 5 }));
        QCOMPARE(lines(BoardRowMedia { 7, "a.png", "" }), (BoardLineRange { 7, 8 }));
    }

    void changeTests()
    {
        QVERIFY(!isChanged(3, 0, { 3 }));
        QVERIFY(!isChanged(3, 2, {}));
        QVERIFY(isChanged(3, 2, { 4 }));
        QVERIFY(!isChanged(3, 2, { 5 }));
        QVERIFY(isChanged(0, 1000, { 999 }));
        QCOMPARE(changedLineIndexes(3, 4, { 9, 6, 3, 1 }), (QList<qint64> { 3, 6 }));
        // Neighbouring equal flags merge into one half-open range, and the ranges follow one
        // another without holes: 0 to 2, 2 to 3, 3 to 4.
        QCOMPARE(changedRuns({ false, false, true, false }),
            (QList<ChangedRun> { { { 0, 2 }, false }, { { 2, 3 }, true }, { { 3, 4 }, false } }));
        QVERIFY(changedRuns({}).isEmpty());
    }

    void sectionTitleLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("body");
        QTest::addColumn<qint64>("title");
        const QStringList four { "## T", "", "", "body" };
        QTest::newRow("body line 0") << four << qint64(0) << qint64(-1);
        QTest::newRow("blank lines skipped") << four << qint64(3) << qint64(0);
        QTest::newRow("past the end") << four << qint64(5) << qint64(-1);
        QTest::newRow("line 0 taken untested") << QStringList { "", "", "x" } << qint64(2) << qint64(0);
    }

    void sectionTitleLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(qint64, body);
        QFETCH(qint64, title);
        QCOMPARE(sectionTitleLine(body, lines), title);
    }

    void statusLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<OptionalRange>("range");
        QTest::newRow("one line") << QStringList { "x", " \t<status>ok</status>  " } << OptionalRange({ 1, 2 });
        QTest::newRow("two lines") << QStringList { "<status>a", "b</status>" } << OptionalRange({ 0, 2 });
        QTest::newRow("progress") << QStringList { "<progress>3/4</progress>" } << OptionalRange({ 0, 1 });
        QTest::newRow("fenced") << QStringList { "```", "<status>a</status>", "```" } << OptionalRange();
        QTest::newRow("open on the last line") << QStringList { "x", "<status>a" } << OptionalRange();
        QTest::newRow("scan goes on") << QStringList { "<status>a", "b", "<status>c</status>" }
                                      << OptionalRange({ 2, 3 });
    }

    void statusLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(OptionalRange, range);
        QCOMPARE(statusLineRange(lines), range);
    }

    // Looks an option up by its answer through blocks, segments and markdown runs, down into the
    // inner lists of items. The item's text is "sub b" and its marker "b)", so "b" alone matches
    // the answer.
    void optionLookup()
    {
        BoardView board;
        ListItem nested = lettered(2, "b");
        board.blocks = { BoardBlock { 0,
            { SegmentView {
                SegmentView::Markdown { 0, { list({ listItem(1, "one", { list({ nested }) }, "1") }) } } } } } };
        QCOMPARE(listItem(QStringLiteral("b"), board), nested);
        QVERIFY(!listItem(QStringLiteral("z"), board));
    }
};

// The Q_OBJECT class is defined in a .cpp, so the generated .moc has to be included after it for
// the meta-object code to be built.
HALVERY_TEST(BoardRowsTest);
#include "tst_boardrows.moc"
