/*
 * Checks how BoardUnseenArrows ties changed lines to list rows, reports lines as seen, and picks
 * the rows its arrows point to. The helpers build a board, row frames and a viewport from simple
 * arithmetic, so the expected row of any line can be worked out by hand. Each update takes a board
 * with changed lines, a viewport and two lookups, and the tests then read the reported lines or
 * the two arrow rows.
 */
#include "BoardListSamples.h"
#include "support/TestMain.h"
#include "ui/board/list/BoardRegistry.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// A board of two todos at lines 1 and 2 and blocks at lines 4, 8, 12, 16, ...
BoardView board(int blocks, QList<qint64> changed)
{
    QStringList lines { QStringLiteral("Status: working"), QStringLiteral("- [ ] a"), QStringLiteral("- [ ] b"), QString() };
    BoardView b;
    b.progress = QStringLiteral("working");
    b.todos = { TodoItem { QStringLiteral("a"), TodoState::pending, 1 }, TodoItem { QStringLiteral("b"), TodoState::pending, 2 } };
    for (int i = 0; i < blocks; ++i) {
        // Read before the block's four lines are added: block i starts at 4 + 4 i, so block 2
        // starts at 12 and its "same text" stands at 13.
        const qint64 line = lines.size();
        lines << QStringLiteral("block %1").arg(i) << QStringLiteral("same text") << QStringLiteral("more %1").arg(i)
              << QString();
        b.blocks.append(paragraphBlock(QStringLiteral("block %1").arg(i), line));
    }
    b.text = lines.join(QLatin1Char('\n'));
    b.changedLines = std::move(changed);
    return b;
}

// Rows of 100 points: todos at 0, then block i at 100 + 100 i.
std::optional<ChatVisibleRow> frame(const QString &row)
{
    if (row == QStringLiteral("todos"))
        return ChatVisibleRow { row, 0, 100 };
    // Far below the blocks used here, the last of which, block 5, ends at 700.
    if (row == QStringLiteral("files"))
        return ChatVisibleRow { row, 2000, 2100 };
    if (row.startsWith(QStringLiteral("block-"))) {
        const int i = row.mid(6).toInt();
        return ChatVisibleRow { row, 100 + 100.0 * i, 200 + 100.0 * i };
    }
    return std::nullopt;
}

std::optional<QString> blockRow(qint64 index)
{
    // The index is not checked against the board, so this names a row for any number.
    return QStringLiteral("block-%1").arg(index);
}

ChatScroll::Geometry viewport(double top, double height = 300)
{
    // In order: the top and bottom of the visible part, the content height, the container height
    // and the width.
    return { top, top + height, 3000, height, 600 };
}

} // namespace

class BoardUnseenArrowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowOfALine_data()
    {
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QString>("row");
        QTest::newRow("the status line") << qint64(0) << "";
        QTest::newRow("a todo") << qint64(2) << "todos";
        // 9 = 4 + 4 * 1 + 1, the second line of block 1.
        QTest::newRow("in a block") << qint64(9) << "block-1";
        QTest::newRow("out of the text") << qint64(99) << "";
    }
    void rowOfALine()
    {
        QFETCH(qint64, line);
        const auto row = BoardUnseenArrows::rowID(line, board(3, {}), blockRow);
        QTEST(row.value_or(QString()), "row");
    }

    void filesAfterTheLastBlocksSegments()
    {
        BoardView b = board(2, {});
        b.changedFiles = { ChangedFileView { QStringLiteral("/a"), 1, 0, {} } };
        QCOMPARE(BoardUnseenArrows::rowID(10, b, blockRow), std::optional(QStringLiteral("files")));
        QCOMPARE(BoardUnseenArrows::rowID(8, b, blockRow), std::optional(QStringLiteral("block-1")));
    }

    // A row half visible is seen and reported once; a little less is neither above nor below.
    void seenAtHalf()
    {
        BoardUnseenArrows arrows;
        QList<QList<qint64>> reported;
        arrows.onLinesSeen = [&](const QList<qint64> &lines) { reported.append(lines); };
        // Block 1 spans 200-300; the view 0-250 shows half of it.
        arrows.update(board(6, { 10, 9 }), viewport(0, 250), frame, blockRow);
        // The changed lines went in as 10, 9 and come out sorted, in one report.
        QCOMPARE(reported, (QList<QList<qint64>> { { 9, 10 } }));
        arrows.update(board(6, { 10, 9 }), viewport(0, 250), frame, blockRow);
        QCOMPARE(reported.size(), 1);
        // Block 2 (300-400) shows 49 points in a view of 0-349: no arrow, not seen.
        arrows.update(board(6, { 13 }), viewport(0, 349), frame, blockRow);
        QCOMPARE(reported.size(), 1);
        QVERIFY(!arrows.aboveRowID());
        QVERIFY(!arrows.belowRowID());
    }

    void nearestAboveAndBelow()
    {
        BoardUnseenArrows arrows;
        // Changed: a todo (0-100), block 0 (100-200), block 4 (500-600), block 5 (600-700); view 250-450.
        arrows.update(board(6, { 1, 5, 21, 25 }), viewport(250, 200), frame, blockRow);
        QCOMPARE(arrows.aboveRowID(), std::optional(QStringLiteral("block-0")));
        QCOMPARE(arrows.belowRowID(), std::optional(QStringLiteral("block-4")));
    }

    // Lines are seen by text and occurrence: an equal text elsewhere is its own line.
    void equalTextsAreSeenApart()
    {
        BoardUnseenArrows arrows;
        QList<qint64> seen;
        arrows.onLinesSeen = [&](const QList<qint64> &lines) { seen.append(lines); };
        // "same text" stands at line 5 (block 0) and line 9 (block 1).
        arrows.update(board(3, { 5 }), viewport(100, 100), frame, blockRow);
        QCOMPARE(seen, QList<qint64> { 5 });
        arrows.update(board(3, { 9 }), viewport(100, 100), frame, blockRow);
        QCOMPARE(arrows.belowRowID(), std::optional(QStringLiteral("block-1")));
    }

    void jumpNeedsALiveList()
    {
        BoardRegistry registry;
        registry.arrows(QStringLiteral("s")).update(board(6, { 21 }), viewport(0), frame, blockRow);
        // The second lookup with the same key finds the state the first one updated. An arrow row
        // exists, yet both jumps below are refused because no list is attached.
        QCOMPARE(registry.arrows(QStringLiteral("s")).belowRowID(), std::optional(QStringLiteral("block-4")));
        QVERIFY(!registry.jump(false, QStringLiteral("s")));
        QVERIFY(!registry.jump(true, QStringLiteral("s")));
    }
};

HALVERY_TEST(BoardUnseenArrowsTest);
#include "BoardUnseenArrowsTest.moc"
