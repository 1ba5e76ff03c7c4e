/*
 * Checks how runs of board content become pieces: stretches of rows joined into one selectable
 * text, and rows that stand alone between them. The helpers build runs by hand and pass them
 * through piecesOf with one fixed style, so most tests compare only the order of the pieces, or
 * the ranges, indents and spacing inside a flow. Finished pieces are kept in a memo shared by the
 * whole process, so the tests of it compare build counts before and after a call and do not expect
 * an empty start. The last tests turn laid-out rectangles into bands and find the row under a
 * point.
 */
#include "support/TestMain.h"

#include "ui/board/flow/BoardFlow.h"
#include "ui/markdown/ChatMarkdownTheme.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtTest/QTest>

using namespace halvery;

// Needed so that these types can be used as data columns.
Q_DECLARE_METATYPE(halvery::BoardRow)
Q_DECLARE_METATYPE(halvery::ListRun)
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

// Base size 15 is the S in the spacing rules checked below: 0.8 x 15 = 12 before a paragraph and
// 7/15 x 15 = 7 before an item. Every call builds a new but equal style, which the memo tests
// depend on, since they expect a hit for equal values.
BoardFlowStyle style()
{
    BoardFlowStyle s;
    QFont font(QStringLiteral("DejaVu Serif"));
    // Set in pixels, not points, so that the metrics do not change with the screen's resolution.
    font.setPixelSize(15);
    s.baseFont = font;
    s.titleFont = ChatMarkdownTheme::semibold(font, 13);
    s.strongBaseFont = ChatMarkdownTheme::semibold(font, 15);
    s.linkColor = QColor(0x20, 0x60, 0xD0);
    return s;
}

ListRun text(const QString &value, qint64 line, bool gapBefore = false)
{
    return ListRun { ListRunText { value, line, gapBefore } };
}

// The answer decides the kind: without one this is a plain bullet item, with one it is an option,
// and isCheck then turns the option into a checkbox.
ListItem item(const QString &value, qint64 line, std::optional<QString> answer = std::nullopt, bool isCheck = false)
{
    ListItem i;
    i.line = line;
    i.text = value;
    i.marker = QStringLiteral("-");
    i.answer = std::move(answer);
    i.isCheck = isCheck;
    return i;
}

ListRun list(QList<ListItem> items, bool gapBefore = false)
{
    return ListRun { ListRunList { std::move(items), gapBefore } };
}

// Depth stays 0 and the style is the fixed one. The call goes through the memo, so asking twice
// with equal arguments returns the texts built the first time.
QList<BoardFlowPiece> piecesOf(const QList<ListRun> &runs, const std::optional<QString> &passage = std::nullopt,
    const BlockThreads &threads = {}, const QSet<qint64> &changed = {})
{
    return BoardFlow::pieces(runs, changed, 0, threads, style(), passage);
}

// Turns the pieces into a string such as "flow,row,flow", so that a whole sequence is compared at
// once and a failure prints it. A piece whose flow() is null counts as a row.
QString kinds(const QList<BoardFlowPiece> &pieces)
{
    QStringList out;
    for (const BoardFlowPiece &p : pieces)
        out << (p.flow() ? QStringLiteral("flow") : QStringLiteral("row"));
    return out.join(u',');
}

// Measures a run on its own, so that expected ranges need no assumption about how much its markup
// shrinks when rendered. Anything but a single flow gives -1, which callers have to rule out
// before using the length in a sum.
int renderedLength(const ListRun &run)
{
    const QList<BoardFlowPiece> pieces = piecesOf({ run });
    return pieces.size() == 1 && pieces.first().flow() ? pieces.first().flow()->text->length() : -1;
}

// A character without a paragraph style reads as the default style, so callers can compare fields
// directly.
ParagraphStyle styleAt(const BoardFlowText &flow, int index)
{
    return flow.text->attributesAt(index).paragraph.value_or(ParagraphStyle {});
}

// An option with `body` runs under it (lines from 21 on).
ListItem flowOption(const QString &value, qint64 line, QList<ListRun> body, bool isCheck = false)
{
    // The fixed answer makes this an option; without it the item would take the plain item's
    // column and no option range would be recorded.
    ListItem i = item(value, line, QStringLiteral("A"), isCheck);
    i.inner = std::move(body);
    return i;
}

} // namespace

// The tests share one process-wide memo, so what an earlier test built may still be in it. A test
// that counts builds therefore first makes its own entries and then reads the counter.
class BoardFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noRunsGiveNoPiecesAndAreMemoised()
    {
        const BlockThreads noThreads { 77, {} }; // a key no other test uses
        QVERIFY(BoardFlow::pieces({}, {}, 0, noThreads, style(), std::nullopt).isEmpty());
        // Position 0 is the front of the memo. An empty result is stored like any other, so asking
        // for an empty block again does not build it again.
        QCOMPARE(BoardFlow::memoPosition({}, {}, 0, noThreads, style(), std::nullopt), 0);
    }

    void paragraphsJoinWithSeparators()
    {
        const int a = renderedLength(text(QStringLiteral("First *one*."), 3));
        const int b = renderedLength(text(QStringLiteral("Second."), 5));
        const int c = renderedLength(text(QStringLiteral("Third `x`."), 9));
        // Rules out the -1 of renderedLength before the lengths are used as offsets.
        QVERIFY(a > 0 && b > 0 && c > 0);
        const QList<BoardFlowPiece> pieces = piecesOf({ text(QStringLiteral("First *one*."), 3),
            text(QStringLiteral("Second."), 5), text(QStringLiteral("Third `x`."), 9) });
        QCOMPARE(kinds(pieces), QStringLiteral("flow"));
        const BoardFlowText &flow = *pieces.first().flow();
        // Two separators of one character each join the three rows. If a were 10 and b were 7, the
        // second row would start at 11 and the third at 19, and no row's range includes a
        // separator.
        QCOMPARE(flow.text->length(), a + b + c + 2);
        QCOMPARE(flow.rows.size(), 3);
        QCOMPARE(flow.rows.at(0).range, (BoardFlowRange { 0, a }));
        QCOMPARE(flow.rows.at(1).range, (BoardFlowRange { a + 1, b }));
        QCOMPARE(flow.rows.at(2).range, (BoardFlowRange { a + b + 2, c }));
        // The key is built from the source line, here 3, 5 and 9, and not from the row's place in
        // the flow, so it stays the same when rows are added above without moving the line.
        QCOMPARE(flow.rows.at(0).findKey, QStringLiteral("b:l:3:0"));
        QCOMPARE(flow.rows.at(1).findKey, QStringLiteral("b:l:5:0"));
        QCOMPARE(flow.rows.at(2).findKey, QStringLiteral("b:l:9:0"));
        QVERIFY(flow.options.isEmpty());
        // Reads the range back from the joined text, which shows that the computed offsets point
        // at the right characters and not just add up.
        QCOMPARE(flow.text->text().mid(a + 1, b), QStringLiteral("Second."));
    }

    void rowsThatDoNotRenderAsTextStandAlone_data()
    {
        QTest::addColumn<QList<ListRun>>("runs");
        QTest::addColumn<QString>("kinds");
        // This is a text run like its neighbours, so the split comes from what the text holds and
        // not from the type of the run.
        const ListRun code = text(QStringLiteral("```\nmake all\n```"), 4);
        // A row that stands alone ends the current flow, and the text after it opens a new one
        // instead of joining the first.
        QTest::newRow("code between") << QList<ListRun> { text(QStringLiteral("a"), 1), code,
            text(QStringLiteral("b"), 8) }
                                      << QStringLiteral("flow,row,flow");
        QTest::newRow("code first") << QList<ListRun> { code, text(QStringLiteral("b"), 8) }
                                    << QStringLiteral("row,flow");
        QTest::newRow("copy box") << QList<ListRun> { text(QStringLiteral("a"), 1),
            ListRun { ListRunCopy { 2, QStringLiteral("x"), false } } }
                                  << QStringLiteral("flow,row");
        QTest::newRow("run and media") << QList<ListRun> { ListRun { ListRunRun { 1, QStringLiteral("make"), false } },
            ListRun { ListRunMedia { 2, QStringLiteral("a.png"), {}, false } } }
                                       << QStringLiteral("row,row");
        // A rule is also written as a text run, yet has no characters to flow.
        QTest::newRow("rule") << QList<ListRun> { text(QStringLiteral("---"), 1) } << QStringLiteral("row");
    }
    void rowsThatDoNotRenderAsTextStandAlone()
    {
        QFETCH(QList<ListRun>, runs);
        QFETCH(QString, kinds);
        // The fetched variable hides the helper of the same name, so the helper is called through
        // the global scope.
        QCOMPARE(::kinds(piecesOf(runs)), kinds);
    }

    // A blank line before a row marks the separator for copying and spaces it
    // 0.8 S; an item gap is a plain separator and 7/15 S; the first row keeps its gap.
    void gapsBecomeSeparatorsAndSpacing()
    {
        const QList<BoardFlowPiece> pieces = piecesOf({ text(QStringLiteral("Intro"), 1),
            text(QStringLiteral("After a blank line"), 3, true), list({ item(QStringLiteral("plain item"), 4) }) });
        QCOMPARE(kinds(pieces), QStringLiteral("flow"));
        const BoardFlowText &flow = *pieces.first().flow();
        QCOMPARE(flow.rows.size(), 3);
        QCOMPARE(flow.rows.at(1).row.gap, BoardRowGap::paragraph);
        QCOMPARE(flow.rows.at(2).row.gap, BoardRowGap::item);
        // A separator belongs to no row, so it is found one character before the range of the row
        // that follows it.
        const int first = flow.rows.at(1).range.location - 1;
        const int second = flow.rows.at(2).range.location - 1;
        QCOMPARE(flow.text->text().at(first), u'\n');
        QVERIFY(flow.text->attributesAt(first).copyParagraphBreak);
        QCOMPARE(flow.text->text().at(second), u'\n');
        QVERIFY(!flow.text->attributesAt(second).copyParagraphBreak);
        // The first run has no gap, so the flow starts without space above it.
        QCOMPARE(styleAt(flow, 0).spacingBefore, 0.0);
        // With S = 15 the blank line gives 0.8 x 15 = 12, and the item gap below gives 7.
        QCOMPARE(styleAt(flow, flow.rows.at(1).range.location).spacingBefore, 12.0);
        QCOMPARE(styleAt(flow, flow.rows.at(2).range.location).spacingBefore, 7.0);
        // No paragraph keeps the renderer's spacing after.
        for (const BoardFlowRow &row : flow.rows)
            QCOMPARE(styleAt(flow, row.range.location).spacingAfter, 0.0);

        // A first row with a gap of its own carries it too.
        const QList<BoardFlowPiece> nested
            = BoardFlow::pieces({ text(QStringLiteral("Nested"), 1, true) }, {}, 1, {}, style(), std::nullopt);
        // This flow has nothing before its first row, yet the row's own gap is still applied: 12
        // as above, and depth 1 indents it by 22.
        QCOMPARE(styleAt(*nested.first().flow(), 0).spacingBefore, 12.0);
        QCOMPARE(styleAt(*nested.first().flow(), 0).headIndent, 22.0);
    }

    void textColumns_data()
    {
        QTest::addColumn<BoardRow>("row");
        QTest::addColumn<double>("column");
        QTest::newRow("paragraph") << BoardRow { TextParagraph { QStringLiteral("p"), 0 }, 0 } << 0.0;
        // Each level of depth adds 22 to the column, whatever the kind of row. The pick rows show
        // it again: 48 at depth 0 and 48 + 2 x 22 = 92 at depth 2.
        QTest::newRow("paragraph depth 1") << BoardRow { TextParagraph { QStringLiteral("p"), 0 }, 1 } << 22.0;
        QTest::newRow("plain item") << BoardRow { item(QStringLiteral("i"), 0), 0 } << 30.5;
        ListItem check = item(QStringLiteral("c"), 0, QStringLiteral("1"), true);
        check.marker = QStringLiteral("1.");
        check.isOrdered = true;
        // A checkbox has the same column with a number as with a bullet, so changing isOrdered
        // below must leave the 72 as it is.
        QTest::newRow("check 1.") << BoardRow { check, 0 } << 72.0;
        check.isOrdered = false;
        QTest::newRow("check bullet") << BoardRow { check, 0 } << 72.0;
        QTest::newRow("pick") << BoardRow { item(QStringLiteral("o"), 0, QStringLiteral("A")), 0 } << 48.0;
        QTest::newRow("pick depth 2") << BoardRow { item(QStringLiteral("o"), 0, QStringLiteral("A")), 2 } << 92.0;
    }
    void textColumns()
    {
        QFETCH(BoardRow, row);
        QFETCH(double, column);
        QCOMPARE(BoardFlow::textColumn(row, style()), column);
    }

    // An option flows with its body: one option range over both rows, the body
    // indented by the option's column and spaced 0.8 S, the item row inset on the
    // right for its quick send (more with an inline command), the body not.
    void optionsFlowWithTheirBody_data()
    {
        QTest::addColumn<QString>("optionText");
        QTest::addColumn<double>("tail");
        // Tail indents are negative because they are measured back from the right edge. A command
        // in the option's text takes 34 more than the 44 kept for quick send, which makes 78.
        QTest::newRow("plain") << QStringLiteral("Use the cache") << -44.0;
        QTest::newRow("with a command") << QStringLiteral("Run `npm test --watch` first") << -78.0;
    }
    void optionsFlowWithTheirBody()
    {
        QFETCH(QString, optionText);
        QFETCH(double, tail);
        const ListItem o = flowOption(optionText, 20, { text(QStringLiteral("Why it helps."), 21) });
        const QList<BoardFlowPiece> pieces = piecesOf({ text(QStringLiteral("Pick one:"), 19), list({ o }) });
        QCOMPARE(kinds(pieces), QStringLiteral("flow"));
        const BoardFlowText &flow = *pieces.first().flow();
        QCOMPARE(flow.rows.size(), 3);
        QCOMPARE(flow.options.size(), 1);
        const BoardFlowRow &itemRow = flow.rows.at(1);
        const BoardFlowRow &bodyRow = flow.rows.at(2);
        QCOMPARE(flow.options.first().row, itemRow.row);
        // The range runs from the start of the item to the end of its body, separator included.
        // For an item of 13 characters at 10 and a body of 13 at 24, that is location 10 and
        // length 24 + 13 - 10 = 27.
        QCOMPARE(flow.options.first().range,
            (BoardFlowRange {
                itemRow.range.location, bodyRow.range.location + bodyRow.range.length - itemRow.range.location }));
        QCOMPARE(itemRow.findKey, QStringLiteral("b:l:20:0"));
        QCOMPARE(bodyRow.findKey, QStringLiteral("b:l:21:0"));
        const ParagraphStyle head = styleAt(flow, itemRow.range.location);
        QCOMPARE(head.headIndent, 48.0);
        QCOMPARE(head.tailIndent, tail);
        const ParagraphStyle body = styleAt(flow, bodyRow.range.location);
        // Both indents are checked, since the first line and the wrapped lines have to align with
        // the option's text above them.
        QCOMPARE(body.headIndent, 48.0);
        QCOMPARE(body.firstLineHeadIndent, 48.0);
        QCOMPARE(body.spacingBefore, 12.0);
        // The inset on the right belongs to the item row alone, so the body may use the full
        // width.
        QCOMPARE(body.tailIndent, 0.0);
    }

    void optionsWhoseBodyCannotFlowStandAlone_data()
    {
        QTest::addColumn<QList<ListRun>>("body");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<int>("options");
        // An empty body has nothing that could fail to flow, so the option stays in the text and
        // is counted. Each later case has one run that cannot flow, which takes the whole option
        // out.
        QTest::newRow("empty body") << QList<ListRun> {} << QStringLiteral("flow") << 1;
        QTest::newRow("copy box") << QList<ListRun> { ListRun { ListRunCopy { 21, QStringLiteral("x"), false } } }
                                  << QStringLiteral("flow,row") << 0;
        QTest::newRow("command run") << QList<ListRun> { ListRun { ListRunRun { 21, QStringLiteral("make"), false } } }
                                     << QStringLiteral("flow,row") << 0;
        QTest::newRow("media") << QList<ListRun> { ListRun { ListRunMedia { 21, QStringLiteral("a.png"), {}, false } } }
                               << QStringLiteral("flow,row") << 0;
        QTest::newRow("nested section") << QList<ListRun> {
            ListRun { ListRunSection { 21, QStringLiteral("More"), {}, false } }
        } << QStringLiteral("flow,row") << 0;
        // The body is a text run here, but a code block does not render as flowing text, so it
        // counts like a copy box.
        QTest::newRow("code block") << QList<ListRun> { text(QStringLiteral("```\nx\n```"), 21) }
                                    << QStringLiteral("flow,row") << 0;
    }
    void optionsWhoseBodyCannotFlowStandAlone()
    {
        QFETCH(QList<ListRun>, body);
        QFETCH(QString, kinds);
        QFETCH(int, options);
        const QList<BoardFlowPiece> pieces = piecesOf(
            { text(QStringLiteral("Choose"), 19), list({ flowOption(QStringLiteral("Option"), 20, body) }) });
        QCOMPARE(::kinds(pieces), kinds);
        // "Choose" comes first and flows in each case, so flow() is not null. An option standing
        // alone must leave no entry in that flow's list.
        QCOMPARE(pieces.first().flow()->options.size(), options);
        if (pieces.size() > 1) {
            // The whole option is the row piece of its item row.
            const BoardRow *row = pieces.last().row();
            QVERIFY(row && row->as<BoardRow::Item>());
            // The item keeps its inner runs, so the single row piece is enough to draw the option
            // together with its body.
            QCOMPARE(row->as<BoardRow::Item>()->inner, body);
        }
    }

    // Options flowing in two texts split by a code block; one standing alone
    // (its body holds a command run) between them takes no place in either.
    void optionsAcrossFlows()
    {
        // Two options flow, the code block and option "three" stand alone, and "four" opens a
        // second flow. That gives four pieces, with each flow listing only its own options.
        const QList<BoardFlowPiece> pieces = piecesOf({
            list({ flowOption(QStringLiteral("one"), 1, {}), flowOption(QStringLiteral("two"), 2, {}) }),
            text(QStringLiteral("```\ncode\n```"), 4, true),
            list({ flowOption(
                       QStringLiteral("three"), 7, { ListRun { ListRunRun { 8, QStringLiteral("make"), false } } }),
                     flowOption(QStringLiteral("four"), 9, {}) },
                true),
        });
        QCOMPARE(kinds(pieces), QStringLiteral("flow,row,row,flow"));
        QCOMPARE(pieces.at(0).flow()->options.size(), 2);
        QCOMPARE(pieces.at(3).flow()->options.size(), 1);
        // The first option of the second flow is "four", so the one standing alone before it left
        // no gap in the list.
        QCOMPARE(pieces.at(3).flow()->options.first().row.as<BoardRow::Item>()->text, QStringLiteral("four"));
    }

    void pendingPassage_data()
    {
        QTest::addColumn<QString>("passage");
        QTest::addColumn<QString>("kinds");
        // A passage that matches an option's own text takes the whole option out. The paragraph
        // and the pick title stay together in the flow before it.
        QTest::newRow("option text") << QStringLiteral("Option") << QStringLiteral("flow,row");
        // A match in the body has the same effect as one in the option's text, since an option and
        // its body are never split.
        QTest::newRow("option body") << QStringLiteral("Body of it.") << QStringLiteral("flow,row");
        // Only the paragraph leaves the text; the title and the option after it still flow
        // together.
        QTest::newRow("paragraph") << QStringLiteral("Choose") << QStringLiteral("row,flow");
        // A pick title is not taken out by a matching passage.
        QTest::newRow("pick title") << QStringLiteral("Title") << QStringLiteral("flow");
        // A passage that is present but empty matches no row, so it acts like no passage.
        QTest::newRow("empty") << QString() << QStringLiteral("flow");
        QTest::newRow("other") << QStringLiteral("nothing here") << QStringLiteral("flow");
    }
    void pendingPassage()
    {
        QFETCH(QString, passage);
        QFETCH(QString, kinds);
        ListItem o = flowOption(QStringLiteral("Option"), 21, { text(QStringLiteral("Body of it."), 22) });
        o.heading = ListHeading { QStringLiteral("Title"), 20, false };
        const QList<ListRun> runs { text(QStringLiteral("Choose"), 19), list({ o }) };
        QCOMPARE(::kinds(piecesOf(runs, passage)), kinds);
    }

    void threadsMakeTheirRowStandAlone_data()
    {
        QTest::addColumn<qint64>("anchorLine");
        QTest::addColumn<QString>("kinds");
        QTest::newRow("in the option body") << qint64(22) << QStringLiteral("flow,row");
        QTest::newRow("on the paragraph") << qint64(19) << QStringLiteral("row,flow");
        // A thread on the title's line leaves it in the flow.
        QTest::newRow("on the pick title") << qint64(20) << QStringLiteral("flow");
        QTest::newRow("elsewhere") << qint64(40) << QStringLiteral("flow");
    }
    void threadsMakeTheirRowStandAlone()
    {
        QFETCH(qint64, anchorLine);
        QFETCH(QString, kinds);
        ListItem o = flowOption(QStringLiteral("Option"), 21, { text(QStringLiteral("Body of it."), 22) });
        o.heading = ListHeading { QStringLiteral("Title"), 20, false };
        BoardThread thread;
        thread.id = QStringLiteral("t1");
        thread.anchor = ThreadAnchor { 3, anchorLine };
        // The block number has to match the one in the anchor, 3 in both places, before the line
        // is compared.
        const BlockThreads threads { 3, { thread } };
        QCOMPARE(::kinds(piecesOf({ text(QStringLiteral("Choose"), 19), list({ o }) }, std::nullopt, threads)), kinds);
        // The same thread on another block changes nothing.
        const BlockThreads other { 4, { thread } };
        QCOMPARE(::kinds(piecesOf({ text(QStringLiteral("Choose"), 19), list({ o }) }, std::nullopt, other)),
            QStringLiteral("flow"));
    }

    void pickTitlesTakeTheirTone_data()
    {
        QTest::addColumn<bool>("isCheck");
        QTest::addColumn<std::optional<qint64>>("line");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("findKey");
        // The expected colours are those of the light set, because style() leaves the colours at
        // their default.
        QTest::newRow("check") << true << std::optional<qint64>(5) << MarkdownColors::light().green
                               << QStringLiteral("b:l:5:0");
        // A title without a line uses 0 in its key, so it still has one.
        QTest::newRow("pick, no line") << false << std::optional<qint64>() << MarkdownColors::light().secondaryLabel
                                       << QStringLiteral("b:l:0:0");
    }
    void pickTitlesTakeTheirTone()
    {
        QFETCH(bool, isCheck);
        QFETCH(std::optional<qint64>, line);
        QFETCH(QColor, color);
        QFETCH(QString, findKey);
        ListItem o = flowOption(QStringLiteral("Option"), 6, {}, isCheck);
        // The heading gets the same isCheck as the option, so both describe one kind of choice.
        o.heading = ListHeading { QStringLiteral("Which one"), line, isCheck };
        const QList<BoardFlowPiece> pieces = piecesOf({ list({ o }) });
        const BoardFlowText &flow = *pieces.first().flow();
        // The title has to be the first row, since the colour below is read at character 0.
        QVERIFY(flow.rows.first().row.as<BoardRow::PickTitle>());
        QCOMPARE(flow.rows.first().findKey, findKey);
        QCOMPARE(flow.text->attributesAt(0).foreground.value_or(QColor()), color);
    }

    void changedRowsKeepTheirMarkInTheKey()
    {
        const QList<ListRun> runs { text(QStringLiteral("alpha"), 1), text(QStringLiteral("beta"), 3, true) };
        const QList<BoardFlowPiece> plain = piecesOf(runs);
        const QList<BoardFlowPiece> changed = piecesOf(runs, std::nullopt, {}, { 3 });
        QVERIFY(!plain.first().flow()->rows.at(1).row.isChanged);
        QVERIFY(changed.first().flow()->rows.at(1).row.isChanged);
        QVERIFY(!changed.first().flow()->rows.at(0).row.isChanged);
    }

    // Nine keys leave the eight most recent; looking one up brings it to the
    // front with the very texts it was built with, and builds nothing.
    void memoKeepsTheEightMostRecent()
    {
        QList<QList<ListRun>> keys;
        for (int i = 0; i < 9; ++i)
            keys << QList<ListRun> { text(QStringLiteral("memo %1").arg(i), 100 + i) };
        // Holding the texts keeps them alive after the memo drops an entry, so a later pointer
        // comparison cannot succeed just because an address was used again.
        QList<AttributedTextPtr> first;
        for (const QList<ListRun> &runs : keys)
            first << piecesOf(runs).first().flow()->text;
        QCOMPARE(BoardFlow::memoCount(), BoardFlow::kMemoLimit);
        // A position of -1 means the key is no longer held. The newest, 8, is at 0 and the oldest
        // left, 1, is at 7.
        QCOMPARE(BoardFlow::memoPosition(keys.at(0), {}, 0, {}, style(), std::nullopt), -1);
        QCOMPARE(BoardFlow::memoPosition(keys.at(8), {}, 0, {}, style(), std::nullopt), 0);
        QCOMPARE(BoardFlow::memoPosition(keys.at(1), {}, 0, {}, style(), std::nullopt), 7);
        const quint64 builds = BoardFlow::buildCount();
        const QList<BoardFlowPiece> again = piecesOf(keys.at(1));
        QCOMPARE(BoardFlow::buildCount(), builds);
        // Compares pointers, not contents: an equal text built anew would lose whatever is tied to
        // the old object.
        QCOMPARE(again.first().flow()->text.get(), first.at(1).get());
        QCOMPARE(BoardFlow::memoPosition(keys.at(1), {}, 0, {}, style(), std::nullopt), 0);
        // Moving 1 to the front shifts the others back by one. The order is now 1, 8, 7, 6, 5, 4,
        // 3, 2, so 2 is next to be dropped.
        QCOMPARE(BoardFlow::memoPosition(keys.at(2), {}, 0, {}, style(), std::nullopt), 7);
        // Equal runs made anew are the same key: their rows compare equal.
        const QList<ListRun> madeAgain { text(QStringLiteral("memo %1").arg(2), 102) };
        QCOMPARE(piecesOf(madeAgain).first().flow()->text.get(), first.at(2).get());
        QCOMPARE(BoardFlow::buildCount(), builds);
        // Other change marks are another key.
        (void)piecesOf(madeAgain, std::nullopt, {}, { 102 });
        // The text is the same as before, but its row now carries a change mark, so the stored
        // pieces would be wrong for it.
        QCOMPARE(BoardFlow::buildCount(), builds + 1);
        // Another pending passage, edit state or body size is another key.
        BoardFlowStyle editing = style();
        editing.isEditing = true;
        (void)BoardFlow::pieces(keys.at(1), {}, 0, {}, editing, std::nullopt);
        // The count goes up by one for each differing key, so it also shows that the calls before
        // did not build more than expected.
        QCOMPARE(BoardFlow::buildCount(), builds + 2);
        BoardFlowStyle larger = style();
        larger.typography.typography.baseSize = 17;
        (void)BoardFlow::pieces(keys.at(1), {}, 0, {}, larger, std::nullopt);
        (void)piecesOf(keys.at(1), QStringLiteral("x"));
        // Covers two builds, the larger size and the passage. The passage "x" occurs nowhere in
        // the text and changes nothing in the pieces, yet still makes another key.
        QCOMPARE(BoardFlow::buildCount(), builds + 4);
    }

    // Another font, link colour, code family or appearance renders other texts,
    // and so do other runs: each misses the memo; the first runs and style, asked
    // again after equal runs made anew were found, find their own texts.
    void memoTellsLooksAndRunsApart_data()
    {
        QTest::addColumn<QString>("change");
        // The same strings name the data rows and select the branch in the test below. One that
        // fits no branch falls through to the last, which changes the run text.
        for (const char *change :
            { "base font", "title font", "strong font", "link colour", "code family", "appearance", "run text" })
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void memoTellsLooksAndRunsApart()
    {
        QFETCH(QString, change);
        // The name of the change is part of the text, so each data row has its own key and cannot
        // hit an entry left by the row before.
        const QList<ListRun> runs { text(QStringLiteral("Look: %1").arg(change), 300),
            text(QStringLiteral("Run `make` and **keep** https://example.com/look"), 302, true) };
        const AttributedTextPtr first = piecesOf(runs).first().flow()->text;
        const quint64 builds = BoardFlow::buildCount();
        // Copying through iterators gives the new list its own storage. A plain copy would share
        // it with the first, and a comparison of storage alone would then be enough for a hit.
        const QList<ListRun> equal(runs.begin(), runs.end());
        QCOMPARE(piecesOf(equal).first().flow()->text.get(), first.get());
        QCOMPARE(BoardFlow::buildCount(), builds);

        // Starts from an equal style and changes one property, so a miss can only come from that
        // property.
        BoardFlowStyle other = style();
        QList<ListRun> otherRuns = equal;
        if (change == QLatin1String("base font"))
            other.baseFont = ChatMarkdownTheme::resized(QFont(QStringLiteral("DejaVu Sans")), 15);
        else if (change == QLatin1String("title font"))
            other.titleFont = ChatMarkdownTheme::semibold(other.baseFont, 14);
        else if (change == QLatin1String("strong font"))
            other.strongBaseFont = ChatMarkdownTheme::bold(other.baseFont);
        else if (change == QLatin1String("link colour"))
            other.linkColor = QColor(0xC0, 0x20, 0x20);
        else if (change == QLatin1String("code family"))
            other.codeFamily = QStringLiteral("DejaVu Sans");
        else if (change == QLatin1String("appearance"))
            other.colors = MarkdownColors::dark();
        else
            otherRuns[1] = text(QStringLiteral("Run `make` and **keep** https://example.com/other"), 302, true);
        const QList<BoardFlowPiece> changed = BoardFlow::pieces(otherRuns, {}, 0, {}, other, std::nullopt);
        // Exactly one build: the change is noticed, and it is not built twice. This holds for the
        // title font too, although these runs have no title.
        QCOMPARE(BoardFlow::buildCount(), builds + 1);
        QVERIFY(changed.first().flow()->text.get() != first.get());
        // Applies to the changed run text only, and makes sure the new text was rendered and not
        // the stored one returned.
        if (otherRuns != runs)
            QVERIFY(changed.first().flow()->text->text().endsWith(QLatin1String("example.com/other")));

        // Both versions are held side by side, so going back to the first look finds its old text,
        // and the counter at the end stays where it was.
        QCOMPARE(piecesOf(runs).first().flow()->text.get(), first.get());
        QCOMPARE(BoardFlow::pieces(otherRuns, {}, 0, {}, other, std::nullopt).first().flow()->text.get(),
            changed.first().flow()->text.get());
        QCOMPARE(BoardFlow::buildCount(), builds + 1);
    }

    void bands_data()
    {
        QTest::addColumn<QList<QRectF>>("rects");
        QTest::addColumn<std::optional<QRectF>>("band");
        QTest::newRow("none") << QList<QRectF> {} << std::optional<QRectF>();
        // Lines without height count as nothing, so a list holding only those gives no band, just
        // as an empty list does.
        QTest::newRow("zero heights") << QList<QRectF> { QRectF(3, 10, 40, 0), QRectF(5, 10, 10, 0) }
                                      << std::optional<QRectF>();
        // The band reaches from the top of the first line, 20, to the bottom of the last, 56 + 18
        // = 74, so it is 54 high. It ignores where the lines start and end and takes the full
        // width of 500 that the test passes in.
        QTest::newRow("three lines") << QList<QRectF> { QRectF(48, 20, 300, 18), QRectF(48, 38, 300, 18),
            QRectF(48, 56, 100, 18) } << std::optional<QRectF>(QRectF(0, 20, 500, 54));
    }
    void bands()
    {
        QFETCH(QList<QRectF>, rects);
        QFETCH(std::optional<QRectF>, band);
        QCOMPARE(BoardFlowText::band(rects, 500), band);
    }

    void rowAtAPoint()
    {
        // The second run has a blank line before it, which leaves 12 of space between the rows.
        // The check 3 above the second row's top falls into that space.
        const QList<BoardFlowPiece> pieces
            = piecesOf({ text(QStringLiteral("Top row text"), 1), text(QStringLiteral("Second row"), 3, true) });
        const BoardFlowText &flow = *pieces.first().flow();
        // Laid out at the same width of 400 that is later passed to row(), so that the rectangles
        // and the tested area agree.
        const TextLayoutStack layout(flow.text, 400);
        QList<QList<QRectF>> rects;
        // The outer list follows the order of the rows: entry 0 belongs to row 0, and row()
        // depends on that match.
        for (const BoardFlowRow &row : flow.rows)
            rects << layout.rangeRects(row.range.location, row.range.length);
        const QRectF second = rects.at(1).first();
        // Anywhere across the width of a row's lines, its left margin included.
        QCOMPARE(flow.row(QPointF(399, second.center().y()), rects, 400)->findKey, QStringLiteral("b:l:3:0"));
        QCOMPARE(
            flow.row(QPointF(1, rects.at(0).first().center().y()), rects, 400)->findKey, QStringLiteral("b:l:1:0"));
        // The space between two rows belongs to neither.
        QVERIFY(!flow.row(QPointF(10, second.top() - 3), rects, 400));
        // Rectangles beyond the rows are ignored.
        QList<QList<QRectF>> extra = rects;
        // A third entry for a flow of two rows. The point tested next lies inside this rectangle,
        // so only the limit on the number of rows can make the lookup fail, and no row beyond the
        // end is read.
        extra << QList<QRectF> { QRectF(0, 500, 400, 20) };
        QVERIFY(!flow.row(QPointF(10, 510), extra, 400));
    }
};

HALVERY_TEST(BoardFlowTest);
#include "BoardFlowTest.moc"
