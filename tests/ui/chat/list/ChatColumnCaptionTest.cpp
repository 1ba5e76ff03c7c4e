// The reading column and its span, the cost caption texts in any locale, the row height
// tree against plain sums, and the shared text selection rules.

#include "support/TestMain.h"
#include "ui/chat/ChatColumn.h"
#include "ui/chat/TurnCostCaption.h"
#include "ui/kit/list/RowHeightTree.h"
#include "ui/markdown/TextSelection.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QRandomGenerator>
#include <QtGui/QFont>

using namespace halvery;

// Calls the layout and text functions directly and compares exact results, without building a chat
// list.
class ChatColumnCaptionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The column is 780 wide at body size 14 and scales with the body size: at 13 it is 780 × 13 /
    // 14 = 724.29, centred in 1000 at (1000 − 724.29) / 2 = 137.86. The window reaches 10 further
    // on either side, to 127.86 and 744.29.
    void columnAndSpan_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("paneWidth");
        QTest::addColumn<double>("spanWidth");
        QTest::addColumn<double>("spanMinX");
        QTest::addColumn<double>("windowOffset");
        QTest::addColumn<double>("windowWidth");
        QTest::newRow("1000 wide at 13") << 13.0 << 1.0 << 1000.0 << 724.2857142857143 << 137.85714285714283
                                         << 127.85714285714283 << 744.2857142857143;
        // When the column does not fit, 16 is left free on both sides: 400 − 32 = 368.
        QTest::newRow("400 wide") << 13.0 << 1.0 << 400.0 << 368.0 << 16.0 << 6.0 << 388.0;
        // The width stops at 0 and does not go negative (20 − 32), while the left edge stays at
        // 16. The window is then just its two margins of 10.
        QTest::newRow("narrower than 32") << 13.0 << 1.0 << 20.0 << 0.0 << 16.0 << 6.0 << 20.0;
        QTest::newRow("base 0 falls back to 13") << 0.0 << 1.0 << 1000.0 << 724.2857142857143 << 137.85714285714283
                                                 << 127.85714285714283 << 744.2857142857143;
        QTest::newRow("body 14") << 14.0 << 1.0 << 2000.0 << 780.0 << 610.0 << 600.0 << 800.0;
    }
    void columnAndSpan()
    {
        QFETCH(double, base);
        QFETCH(double, scale);
        QFETCH(double, paneWidth);
        QFETCH(double, spanWidth);
        QFETCH(double, spanMinX);
        QFETCH(double, windowOffset);
        QFETCH(double, windowWidth);
        AppTypography typography;
        typography.baseSize = base;
        typography.dynamicScale = scale;
        // The third argument moves only the window. The span's own left edge is expected without
        // the 50, the window's with it.
        const ChatColumn::Span span = ChatColumn::span(0, paneWidth, 50, typography);
        QCOMPARE(span.span.width, spanWidth);
        QCOMPARE(span.span.minX, spanMinX);
        QCOMPARE(span.windowMinX, 50 + windowOffset);
        QCOMPARE(span.windowWidth, windowWidth);
        // A cell's content band is the same column.
        const QRectF band = ChatColumn::contentBand(paneWidth, typography);
        QCOMPARE(band.width(), spanWidth);
        QCOMPARE(band.left(), spanMinX);
    }

    // A scale of 0 gives the fallback in bodySize, yet the span is still 0 wide. This differs from
    // a base of 0 at scale 1, where the span has the full width for 13, so the two cases can't be
    // treated alike.
    void nonPositiveScaleGivesThirteenInTheColumnOnly()
    {
        AppTypography typography;
        typography.baseSize = 13;
        typography.dynamicScale = 0;
        QCOMPARE(ChatColumn::bodySize(typography), 13.0);
        QCOMPARE(ChatColumn::span(0, 1000, 0, typography).span.width, 0.0);
    }

    // The texts are already made here, while the rows are built; the test slot only compares them,
    // and the row name tells which case failed.
    void dollarsAndWorkedTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Amounts above zero but under half a cent show as "<$0.01", so that a small cost does not
        // look free. From 0.005 on they round to the cent, and negative amounts read as zero.
        QTest::newRow("below half a cent") << TurnCostCaption::dollarText(0.004) << QStringLiteral("<$0.01");
        QTest::newRow("zero") << TurnCostCaption::dollarText(0) << QStringLiteral("$0.00");
        QTest::newRow("negative") << TurnCostCaption::dollarText(-3) << QStringLiteral("$0.00");
        QTest::newRow("half a cent") << TurnCostCaption::dollarText(0.005) << QStringLiteral("$0.01");
        // workedText takes milliseconds. Without an outcome it uses the same wording as a turn
        // that worked.
        QTest::newRow("999 ms") << TurnCostCaption::workedText(999, std::nullopt) << QStringLiteral("Worked for <1s");
        QTest::newRow("one second") << TurnCostCaption::workedText(1000, ChatItemTurnOutcome::worked)
                                    << QStringLiteral("Worked for 1s");
        QTest::newRow("failed") << TurnCostCaption::workedText(90'000, ChatItemTurnOutcome::failed)
                                << QStringLiteral("Failed after 1m 30s");
        // 3,725,000 ms is 1 h 2 min 5 s. From an hour on the seconds are dropped and the minutes
        // get two digits.
        QTest::newRow("interrupted") << TurnCostCaption::workedText(3'725'000, ChatItemTurnOutcome::interrupted)
                                     << QStringLiteral("Interrupted after 1h 02m");
        // durationText takes seconds, unlike workedText. 90,061 is one day, one hour, one minute
        // and one second, and only the two largest units are shown.
        QTest::newRow("days") << TurnCostCaption::durationText(90'061) << QStringLiteral("1d 1h");
    }
    void dollarsAndWorkedTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // Token counts are cut and not rounded: 1500 gives 1k and 2,350,000 gives 2.3M. Counts of zero
    // are left out, so no "out" part appears.
    void costPartsAndHelp()
    {
        TurnCost cost;
        cost.totalUsd = 0.1234;
        cost.contextUsd = 0.05;
        cost.cacheWriteUsd = 0.004;
        cost.outputUsd = 0.07;
        cost.inputTokens = 1500;
        cost.outputTokens = 0;
        cost.cacheReadTokens = 2'350'000;
        QCOMPARE(TurnCostCaption::boxedParts(cost, true),
            QStringList({ QStringLiteral("$0.12"), QStringLiteral("in: 1k"), QStringLiteral("cache read: 2.3M") }));
        QCOMPARE(TurnCostCaption::boxedParts(cost, false), QStringList({ QStringLiteral("$0.12") }));
        QCOMPARE(TurnCostCaption::turnCostText(cost), QStringLiteral("in 1k \u00B7 c_read 2.3M \u00B7 $0.12"));
        // The help lists dollars and not tokens, which is why "out" appears here although the
        // output token count is 0.
        QCOMPARE(TurnCostCaption::boxedHelp(cost, false).split(u'\n'),
            QStringList({ QStringLiteral("Cost of these calls"), QStringLiteral("in + cache read: $0.05"),
                QStringLiteral("cache write: <$0.01"), QStringLiteral("out: $0.07") }));
    }

    void timeTextIsTheSameInAnyLocale()
    {
        // A default QLocale is a copy of the current default, which the last line puts back for
        // the tests that follow in the same process.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QDateTime date(QDate(2026, 3, 5), QTime(14, 7, 9));
        const double secs = date.toMSecsSinceEpoch() / 1000.0;
        // The second argument is the present moment. One minute later the time alone is enough;
        // three days later the date is added, with the English month name despite the German
        // default. The date is built in local time, so the expected hour does not depend on the
        // machine's zone.
        QCOMPARE(TurnCostCaption::timeText(secs, secs + 60, false), QStringLiteral("14:07"));
        QCOMPARE(TurnCostCaption::timeText(secs, secs + 60, true), QStringLiteral("14:07:09"));
        QCOMPARE(TurnCostCaption::timeText(secs, secs + 3 * 86400, false), QStringLiteral("Mar 5, 14:07"));
        QLocale::setDefault(saved);
    }

    void captionForms()
    {
        const QFont font;
        TurnCostCaption none;
        // With neither turn, box, date nor cost there is nothing to lay out.
        QVERIFY(none.layout(300, font, 0).isEmpty());

        TurnCostCaption boxed;
        boxed.isBoxed = true;
        // A box draws its rule even when it has no text; a date then adds a single piece, the
        // time.
        QVERIFY(boxed.layout(300, font, 0).ruleY.has_value());
        QVERIFY(boxed.layout(300, font, 0).pieces.isEmpty());
        boxed.date = 1'700'000'000;
        QCOMPARE(boxed.layout(300, font, 1'700'000'000).pieces.size(), 1);

        // A turn wins over the boxed flag, and without a cost it has two texts.
        TurnCostCaption turn = boxed;
        ChatTurnFooter footer;
        footer.workedMs = 90'000;
        footer.date = 1'700'000'000;
        turn.turn = footer;
        const TurnCostCaption::Layout line = turn.layout(400, font, 1'700'000'000);
        QVERIFY(!line.ruleY);
        QCOMPARE(line.pieces.size(), 2);
        QCOMPARE(line.pieces.first().text, QStringLiteral("Worked for 1m 30s"));
        // The time's hover help is its full date.
        QCOMPARE(TurnCostCaption::helpAt(line, line.pieces.last().rect.center()),
            TurnCostCaption::fullDateText(1'700'000'000));

        // The boxed line drops its token counts when they do not fit.
        TurnCost cost;
        cost.totalUsd = 1.5;
        cost.inputTokens = 12'000;
        cost.outputTokens = 3'000;
        boxed.cost = cost;
        boxed.turnTotal = cost;
        // The same caption is laid out at two widths. At 800 the token counts fit beside the
        // dollars; at 90 only "$1.50" is left of them.
        const TurnCostCaption::Layout wide = boxed.layout(800, font, 1'700'000'000);
        QVERIFY(wide.pieces.first().text.contains(QStringLiteral("in: 12k")));
        QVERIFY(wide.pieces.first().help.endsWith(QStringLiteral("Turn total: $1.50")));
        const TurnCostCaption::Layout narrow = boxed.layout(90, font, 1'700'000'000);
        QCOMPARE(narrow.pieces.first().text, QStringLiteral("$1.50"));
    }

    // Applies each change to a plain list as well and compares the tree with it at the end.
    // Heights are whole numbers, so their sums are exact and row borders can be tested without
    // rounding trouble.
    void rowHeightTreeMatchesPlainSums()
    {
        // The fixed seed makes each run use the same heights, so a failure can be repeated.
        QRandomGenerator random(7);
        QList<double> heights;
        for (int i = 0; i < 1000; ++i)
            heights << 10 + random.bounded(200);
        RowHeightTree tree;
        tree.reset(heights);
        for (int step = 0; step < 200; ++step) {
            const int row = random.bounded(1000);
            heights[row] = 1 + random.bounded(300);
            tree.set(row, heights[row]);
        }
        // Streamed tails: the rows from a point on are replaced by a shorter or longer tail
        // (nothing, everything, past the end).
        for (const auto &[from, length] : { std::pair { 990, 7 }, std::pair { 997, 40 }, std::pair { 0, 900 },
                 std::pair { 513, 487 }, std::pair { 1000, 0 }, std::pair { 2000, 0 } }) {
            QList<double> tail;
            for (int i = 0; i < length; ++i)
                tail << 10 + random.bounded(200);
            // The cut is limited to the list's size, so a start of 2000 keeps all rows. The counts
            // go 1000, 997, 1037, 900, 1000, 1000, 1000, which is why the last row is 999 below.
            heights = heights.first(std::min<qsizetype>(from, heights.size())) + tail;
            tree.replaceFrom(from, tail);
            QCOMPARE(tree.count(), heights.size());
        }
        double top = 0;
        for (int i = 0; i < heights.size(); ++i) {
            QCOMPARE(tree.top(i), top);
            // A row owns its top edge but not its bottom edge, which belongs to the next row. The
            // smallest height is 1, so half a point above the bottom is still inside the row.
            QCOMPARE(tree.rowAt(top), i);
            QCOMPARE(tree.rowAt(top + heights[i] - 0.5), i);
            top += heights[i];
        }
        QCOMPARE(tree.total(), top);
        // Offsets outside the content are clamped to the first or last row; only an empty tree
        // answers −1.
        QCOMPARE(tree.rowAt(-5), 0);
        QCOMPARE(tree.rowAt(top + 100), 999);
        RowHeightTree empty;
        QCOMPARE(empty.rowAt(0), -1);
    }

    // press and drag take a point and a text position. The point decides whether the mouse moved
    // far enough; the position sets the range.
    void selectionRules()
    {
        TextSelection selection;
        selection.press(QPointF(10, 10), 4, false);
        QVERIFY(!selection.drag(QPointF(11, 10), 6)); // under the drag threshold
        QVERIFY(selection.drag(QPointF(20, 10), 9));
        QVERIFY(selection.release());
        // A range is a start and a length, not two ends: from 4 to 9 gives (4, 5).
        QCOMPARE(selection.range(), std::make_pair(4, 5));
        selection.press(QPointF(5, 5), 2, true); // Shift keeps the anchor
        QVERIFY(!selection.release());
        QCOMPARE(selection.range(), std::make_pair(2, 0)); // a click leaves no selection

        // Position 5 lies inside "two", which starts at 4 and is 3 long.
        QCOMPARE(TextSelection::wordRange(QStringLiteral("one two three"), 5), std::make_pair(4, 3));
        AttributedText text(QStringLiteral("first\nsecond"));
        // Index 5 is the newline. Marked as a paragraph break it is copied as two newlines, while
        // the text itself keeps one.
        text.modify(5, 1, [](TextAttributes &a) { a.copyParagraphBreak = true; });
        QCOMPARE(TextSelection::copyText(text, 0, text.length()), QStringLiteral("first\n\nsecond"));
        // A start of 20 lies past the 12 characters and gives an empty text.
        QCOMPARE(TextSelection::copyText(text, 20, 3), QString());
    }
};

HALVERY_TEST(ChatColumnCaptionTest);
#include "ChatColumnCaptionTest.moc"
