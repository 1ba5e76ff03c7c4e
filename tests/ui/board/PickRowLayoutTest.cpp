/*
 * Checks the geometry of a board's pickable options on plain rectangles, without a widget. Line
 * bands become fills, fills become hit areas, and these decide which option a click or the pointer
 * belongs to. PickRowLayout holds the general fill and hit rules, BoardFlowGeometry applies them
 * to option lines and adds markers, rings and the quick send, and BoardFlowOptionFrame answers
 * point queries on the finished frames. The tests share no state, so their order does not matter.
 */
#include "support/TestMain.h"
#include "ui/board/flow/PickRowLayout.h"

#include <QtTest/QTest>

using namespace halvery;

class PickRowLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two options a gap apart: each fill reaches half the gap less 1 into it, at most 4.
    void fillReach_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("reach");
        QTest::newRow("10") << 10.0 << 4.0;
        QTest::newRow("6") << 6.0 << 2.0;
        QTest::newRow("2") << 2.0 << 0.0;
        QTest::newRow("0") << 0.0 << 0.0;
    }
    void fillReach()
    {
        QFETCH(double, gap);
        QFETCH(double, reach);
        const QRectF first(0, 10, 500, 20);
        const QRectF second(0, 30 + gap, 500, 20);
        // With gap 6 the lines lie at 10 to 30 and 36 to 56; the fills then run from 6 to 32 and
        // from 34 to 60, leaving 2 free between them.
        const QList<QRectF> fills = PickRowLayout::fillFrames({ first, second }, 500);
        QCOMPARE(fills.size(), 2);
        QCOMPARE(fills[0], QRectF(0, 10 - 4, 500, 20 + 4 + reach));
        QCOMPARE(fills[1], QRectF(0, 30 + gap - reach, 500, 20 + reach + 4));
        QCOMPARE(PickRowLayout::hitFrames(fills, 0), fills);
        // A hit area below the minimum height grows about its middle: 10 to 20 has its middle at
        // 15, so 30 tall means 0 to 30.
        QCOMPARE(PickRowLayout::hitFrames({ QRectF(0, 10, 50, 10) }, 30).first(), QRectF(0, 0, 50, 30));
        QCOMPARE(PickRowLayout::fillFrames({ first }, -3).first().width(), 0.0);
    }

    // The quick send at width 500: 28 wide at 464, or with inline commands 62 wide at 430.
    void quickSend_data()
    {
        QTest::addColumn<bool>("commands");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::newRow("plain") << false << 464.0 << 28.0;
        QTest::newRow("commands") << true << 430.0 << 62.0;
    }
    void quickSend()
    {
        QFETCH(bool, commands);
        QFETCH(double, x);
        QFETCH(double, width);
        const QRectF firstLine(40, 12, 300, 19);
        // Both forms end at 492, 8 short of the width: 464 + 28 and 430 + 62. Top and height come
        // from the first line, x and width do not.
        QCOMPARE(BoardFlowGeometry::quickSendRect(firstLine, 500, commands), QRectF(x, 12, width, 19));
    }

    void markers_data()
    {
        QTest::addColumn<bool>("isCheck");
        QTest::addColumn<double>("body");
        QTest::addColumn<int>("characters");
        QTest::addColumn<double>("width");
        // Of the check rows only three characters at body 20 go past 32. The same marker on a
        // plain item stays at 32.
        QTest::newRow("check 10. at 20") << true << 20.0 << 3 << 38.0;
        QTest::newRow("check bullet at 15") << true << 15.0 << 1 << 32.0;
        QTest::newRow("check two characters at 15") << true << 15.0 << 2 << 32.0;
        QTest::newRow("plain long marker") << false << 20.0 << 3 << 32.0;
    }
    void markers()
    {
        QFETCH(bool, isCheck);
        QFETCH(double, body);
        QFETCH(int, characters);
        QFETCH(double, width);
        QCOMPARE(BoardFlowGeometry::markerWidth(isCheck, body, characters), width);
        const auto leading = BoardFlowGeometry::checkLeading(isCheck, body, characters);
        QCOMPARE(leading.has_value(), isCheck);
        // The leading's first number must equal markerWidth, so the two functions have to agree;
        // the other three stay the same even when the width grows to 38.
        if (leading)
            QCOMPARE(*leading, (PickRowLayout::CheckLeading { width, 8, 16, 8 }));
    }

    // A depth-2 bullet at a 15-point body: its glyph at 44, 22.5 wide; its ring from 44 to the edge;
    // an option's marker at depth 1 starts at 30.
    void itemChrome()
    {
        const QRectF firstLine(50, 20, 200, 19);
        QCOMPARE(BoardFlowGeometry::deleteGlyphFrame(firstLine, 2, 15), QRectF(44, 20, 22.5, 19));
        QCOMPARE(BoardFlowGeometry::focusRingFrame(firstLine, 2, 15, 400), QRectF(44, 20, 356, 19));
        // The ring would start at 44 in a width of 30; the -14 left over is held at 0.
        QCOMPARE(BoardFlowGeometry::focusRingFrame(firstLine, 2, 15, 30).width(), 0.0);
        QCOMPARE(BoardFlowGeometry::markerX(1, 15), 30.0);
    }

    // A three-line item's band covers all its lines at full width; no lines or no height give none.
    void bands()
    {
        const QList<QRectF> lines { QRectF(40, 10, 300, 19), QRectF(0, 29, 480, 19), QRectF(0, 48, 120, 19) };
        // From the first top, 10, to the last bottom, 48 + 19 = 67, is 57.
        QCOMPARE(BoardFlowGeometry::band(lines, 500), QRectF(0, 10, 500, 57));
        QVERIFY(!BoardFlowGeometry::band({}, 500));
        QVERIFY(!BoardFlowGeometry::band({ QRectF(0, 10, 50, 0) }, 500));
    }

    // Before the first width nothing has a frame; options that are not list items shape their
    // neighbours' fills but get no frame of their own.
    void optionFrames()
    {
        using G = BoardFlowGeometry::OptionLines;
        const QList<G> options { G { { QRectF(30, 0, 200, 20) }, true, 3, false },
            G { { QRectF(30, 26, 200, 20) }, false, 5, false }, G { {}, true, 7, false },
            G { { QRectF(30, 52, 200, 20) }, true, 9, true } };
        const auto none = BoardFlowGeometry::optionFrames(options, 0);
        // One slot per option stays even when it is empty, so an index means the same option in
        // both lists.
        QCOMPARE(none.size(), 4);
        QVERIFY(std::none_of(none.begin(), none.end(), [](const auto &frame) { return frame.has_value(); }));
        const auto frames = BoardFlowGeometry::optionFrames(options, 500);
        QVERIFY(frames[0] && !frames[1] && !frames[2] && frames[3]);
        QCOMPARE(frames[0]->line, 3);
        // The second option gets no frame but still counts as a neighbour: the gap of 6 lets this
        // fill reach 2 down, to 22, and the last one 2 up, to 50. The third has no lines and does
        // not come between them.
        QCOMPARE(frames[0]->fill, QRectF(0, -4, 500, 26));
        QCOMPARE(frames[3]->fill, QRectF(0, 50, 500, 26));
        QCOMPARE(frames[3]->hit, frames[3]->fill);
        QCOMPARE(frames[3]->quickSend, QRectF(430, 52, 62, 20));
    }

    // Two picked options and the pointer over the second: its line shows; elsewhere the first picked one's.
    void shownQuickSend()
    {
        using F = BoardFlowOptionFrame;
        using S = BoardFlowGeometry::OptionState;
        const QList<std::optional<F>> frames { F { 3, {}, {}, {} }, F { 5, {}, {}, {} }, F { 7, {}, {}, {} } };
        QCOMPARE(BoardFlowGeometry::hoveredOption(5, frames), std::optional<qsizetype>(1));
        QVERIFY(!BoardFlowGeometry::hoveredOption(4, frames));
        QVERIFY(!BoardFlowGeometry::hoveredOption(std::nullopt, frames));
        // The first flag says that the option has an answer, the second that it is picked.
        const QList<S> picked { S { true, false }, S { true, true }, S { true, true } };
        QCOMPARE(BoardFlowGeometry::shownQuickSendLine(picked, 2, frames), std::optional<qint64>(7));
        QCOMPARE(BoardFlowGeometry::shownQuickSendLine(picked, std::nullopt, frames), std::optional<qint64>(5));
        // Hovering an unpicked option shows its quick send; moving off hides it again.
        const QList<S> none { S { true, false }, S { true, false }, S { false, true } };
        QCOMPARE(BoardFlowGeometry::shownQuickSendLine(none, 0, frames), std::optional<qint64>(3));
        QVERIFY(!BoardFlowGeometry::shownQuickSendLine(none, std::nullopt, frames));
        // An option without an answer never shows one.
        QVERIFY(!BoardFlowGeometry::shownQuickSendLine(none, 2, frames));
    }
    void fillFrames_data()
    {
        QTest::addColumn<QList<QRectF>>("bands");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<QRectF>>("fills");
        // The bands are 50 wide, but a fill takes the given width. Outer edges get the full 4;
        // only edges facing another band depend on the gap.
        QTest::newRow("single: 4 up and down") << QList<QRectF> { QRectF(0, 10, 50, 20) } << 300.0
                                               << QList<QRectF> { QRectF(0, 6, 300, 28) };
        QTest::newRow("6 apart: 2 into the gap")
            << QList<QRectF> { QRectF(0, 0, 50, 20), QRectF(0, 26, 50, 20) } << 300.0
            << QList<QRectF> { QRectF(0, -4, 300, 26), QRectF(0, 24, 300, 26) };
        QTest::newRow("2 apart: none into the gap")
            << QList<QRectF> { QRectF(0, 0, 50, 20), QRectF(0, 22, 50, 20) } << 300.0
            << QList<QRectF> { QRectF(0, -4, 300, 24), QRectF(0, 22, 300, 24) };
        QTest::newRow("20 apart: 4 each")
            << QList<QRectF> { QRectF(0, 0, 50, 20), QRectF(0, 40, 50, 20) } << 300.0
            << QList<QRectF> { QRectF(0, -4, 300, 28), QRectF(0, 36, 300, 28) };
        QTest::newRow("width -5") << QList<QRectF> { QRectF(0, 10, 50, 20) } << -5.0
                                  << QList<QRectF> { QRectF(0, 6, 0, 28) };
        QTest::newRow("none") << QList<QRectF> {} << 300.0 << QList<QRectF> {};
    }
    void fillFrames()
    {
        QFETCH(QList<QRectF>, bands);
        QFETCH(double, width);
        QFETCH(QList<QRectF>, fills);
        QCOMPARE(PickRowLayout::fillFrames(bands, width), fills);
    }

    void hitFrames()
    {
        const QList<QRectF> fills { QRectF(0, 100, 200, 10), QRectF(0, 200, 200, 30) };
        // 100 to 110 has its middle at 105, so 24 tall gives 93 to 117. The second fill, 30 tall,
        // is past the minimum and stays as it is.
        QCOMPARE(PickRowLayout::hitFrames(fills, 24), (QList<QRectF> { QRectF(0, 93, 200, 24), QRectF(0, 200, 200, 30) }));
        QCOMPARE(PickRowLayout::hitFrames(fills, 0), fills);
    }

    void frameLines()
    {
        // Two options; the second's hit reaches over the first's fill.
        const QList<BoardFlowOptionFrame> frames { BoardFlowOptionFrame { 3, QRectF(0, 0, 300, 20), QRectF(0, 0, 300, 20),
                                                       QRectF(264, 0, 28, 20) },
            BoardFlowOptionFrame { 5, QRectF(0, 22, 300, 20), QRectF(0, 18, 300, 28), QRectF(264, 22, 28, 20) } };
        // lineAt goes by the fill, not the hit: 19 lies in both hits but only in the first fill,
        // and 21 lies in the second hit but in neither fill.
        QCOMPARE(BoardFlowOptionFrame::lineAt(QPointF(10, 19), frames), std::optional<qint64>(3));
        QCOMPARE(BoardFlowOptionFrame::lineAt(QPointF(10, 21), frames), std::optional<qint64>());
        // A plain click: the last hit that holds the point wins.
        QCOMPARE(BoardFlowOptionFrame::plainClickLine(QPointF(10, 19), frames, std::nullopt), std::optional<qint64>(5));
        QCOMPARE(BoardFlowOptionFrame::plainClickLine(QPointF(10, 60), frames, std::nullopt), std::optional<qint64>());
        // On the shown quick send the click is the button's.
        QCOMPARE(BoardFlowOptionFrame::plainClickLine(QPointF(270, 30), frames, 5), std::optional<qint64>());
        QCOMPARE(BoardFlowOptionFrame::plainClickLine(QPointF(270, 30), frames, 3), std::optional<qint64>(5));
    }
};

HALVERY_TEST(PickRowLayoutTest);
#include "PickRowLayoutTest.moc"
