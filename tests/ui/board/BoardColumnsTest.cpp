/*
 * Pins down the geometry of the board as numbers: column widths, the measure used in a pane,
 * column and row rectangles, gaps between rows, the changed-region highlight and table column
 * widths. Qt Test runs the private slots, and a slot with a matching _data slot runs once for each
 * row that one adds. The tests share no state, so they can run in any order. Sizes come from small
 * typography values built by the helpers, and only the highlight test paints, into an image in
 * memory.
 */
#include "ui/board/BoardColumns.h"
#include "support/TestMain.h"
#include "ui/board/BoardDrawContext.h"
#include "ui/board/BoardTableLayout.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace halvery;

namespace {

AppTypography typography(double base, double scale)
{
    AppTypography t;
    t.baseSize = base;
    t.dynamicScale = scale;
    return t;
}

// Expected values such as 744.29 are rounded to two decimals, so an exact comparison would fail. A
// NaN fails here too.
bool near(double a, double b)
{
    return std::abs(a - b) < 0.01;
}

} // namespace

// Q_OBJECT in a .cpp file needs the .moc include at the end; without it the class does not link.
class BoardColumnsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widths_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("alone");
        // Qt Test matches the type of each value to its column, so the rows spell out
        // std::optional<double>() where a bare std::nullopt would not fit.
        QTest::addColumn<std::optional<double>>("measure");
        QTest::addColumn<double>("extra");
        QTest::addColumn<double>("width");
        // Alone, the width ignores the extra: 40 here and 0 at scale 0 below both give 744.29.
        QTest::newRow("alone, default sizes") << 0.0 << 1.0 << true << std::optional<double>() << 40.0 << 744.29;
        // 15 * 1.5 + 8 + 15 * 128 / 3 = 670.5: a base of 0 counts as 15.
        QTest::newRow("split, default sizes") << 0.0 << 1.0 << false << std::optional<double>() << 0.0 << 670.5;
        QTest::newRow("split plus extra") << 0.0 << 1.0 << false << std::optional<double>() << 30.0 << 700.5;
        QTest::newRow("alone at scale 0") << 0.0 << 0.0 << true << std::optional<double>() << 0.0 << 744.29;
        // At scale 0 the parts that grow with the type vanish, leaving 8 + 12 = 20.
        QTest::newRow("split at scale 0") << 0.0 << 0.0 << false << std::optional<double>() << 12.0 << 20.0;
        // The measure replaces only the 640 of text: 22.5 + 8 + 500 = 530.5.
        QTest::newRow("split with a measure") << 0.0 << 1.0 << false << std::optional<double>(500) << 0.0 << 530.5;
        QTest::newRow("split at 17 pt") << 17.0 << 1.0 << false << std::optional<double>() << 0.0
                                        << 17 * 1.5 + 8 + 17 * 128 / 3.0;
    }
    void widths()
    {
        QFETCH(double, base);
        QFETCH(double, scale);
        QFETCH(bool, alone);
        QFETCH(std::optional<double>, measure);
        QFETCH(double, extra);
        QFETCH(double, width);
        const BoardTypography board { typography(base, scale), measure };
        QVERIFY2(near(BoardColumnLayout::contentWidth(alone, board, extra), width),
            qPrintable(QString::number(BoardColumnLayout::contentWidth(alone, board, extra))));
    }

    void measureInAPane()
    {
        // The lone column's 744.29 less 20 of padding is 724.29; less 22.5 and 8 that leaves
        // 693.79. At scale 0 the 22.5 drops out, giving 716.29.
        QVERIFY(near(*BoardTypography::inPane(typography(0, 1), true).measureOverride, 693.79));
        QVERIFY(near(*BoardTypography::inPane(typography(0, 0), true).measureOverride, 716.29));
        QVERIFY(!BoardTypography::inPane(typography(0, 1), false).measureOverride);
        // Values differing only in the measure differ.
        QVERIFY(BoardTypography::inPane(typography(0, 1), true) != BoardTypography::inPane(typography(0, 1), false));
    }

    void columnRectangles()
    {
        const BoardTypography board { typography(0, 1), std::nullopt };
        // Alone and naming itself: 6 points outside, 10 inside.
        const BoardColumnFrame named = BoardColumns::centered(1000, 50, true, board, 0, QStringLiteral("boardTldr"));
        QVERIFY(near(named.column.width(), 744.29));
        QVERIFY(near(named.column.left(), (1000 - 744.29) / 2));
        QVERIFY(near(named.content.width(), 724.29));
        QCOMPARE(named.reportsAs, std::optional(QStringLiteral("boardTldr")));
        // Alone without a name: only the outer 6 points, which show in a narrow pane.
        const BoardColumnFrame narrow = BoardColumns::centered(400, 50, true, board);
        QCOMPARE(narrow.content, QRectF(6, 0, 388, 50));
        // Beside the chat: no padding.
        QCOMPARE(BoardColumns::centered(400, 50, false, board).content, QRectF(0, 0, 400, 50));
        // A spanning row reaches 16 points past the column on each side when alone.
        QCOMPARE(BoardColumns::row(400, 50, true, board).content, QRectF(-10, 0, 420, 50));
        QCOMPARE(BoardColumns::row(400, 50, false, board).content, QRectF(0, 0, 400, 50));
    }

    void rowGaps_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("scale");
        // The gap travels as an int and is cast back to BoardRowGap in rowGaps().
        QTest::addColumn<int>("gap");
        QTest::addColumn<double>("spacing");
        QTest::newRow("none") << 15.0 << 0.0 << int(BoardRowGap::none) << 0.0;
        QTest::newRow("item, default") << 0.0 << 1.0 << int(BoardRowGap::item) << 7.0;
        QTest::newRow("sub-option, default") << 0.0 << 1.0 << int(BoardRowGap::subOption) << 2.0;
        // A negative base counts as 15 too, as 0 does.
        QTest::newRow("paragraph, default") << -3.0 << 1.0 << int(BoardRowGap::paragraph) << 12.0;
        // Gaps scale with the type size: 7 * (17 * 1.2) / 15 = 9.52.
        QTest::newRow("item at 17 pt, scale 1.2") << 17.0 << 1.2 << int(BoardRowGap::item) << 9.52;
    }
    void rowGaps()
    {
        QFETCH(double, base);
        QFETCH(double, scale);
        QFETCH(int, gap);
        QFETCH(double, spacing);
        const BoardTypography board { typography(base, scale), std::nullopt };
        QVERIFY(near(board.spacing(BoardRowGap(gap)), spacing));
    }

    // The highlight draws around the row without taking room of its own.
    void changedRegion()
    {
        const QRectF row(20, 10, 100, 30);
        // Grows the row by 6 at the sides and 2 above and below.
        QCOMPARE(changedRegionRect(row), QRectF(14, 8, 112, 34));
        QImage image(140, 50, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintChangedRegion(painter, row, false);
        painter.end();
        // The region spans x 14 to 126, so x = 15 lies in the bar at its left edge, x = 5 outside
        // it and x = 60 in the tint behind the row.
        const QColor bar = image.pixelColor(15, 25);
        QVERIFY(bar.red() > bar.blue() + 60);
        QCOMPARE(image.pixelColor(5, 25), QColor(Qt::white));
        QVERIFY(image.pixelColor(60, 25) != QColor(Qt::white));
    }

    void tableColumnWidths_data()
    {
        QTest::addColumn<double>("offered");
        QTest::addColumn<QList<double>>("widths");
        QTest::newRow("210 offered") << 210.0 << QList<double> { 100, 100 };
        // The widths and the 10 between them fill the offer: 200 + 100 + 10 = 310. The wider
        // column gives way first, and the other keeps its natural 100.
        QTest::newRow("310 offered") << 310.0 << QList<double> { 200, 100 };
        QTest::newRow("natural widths fit") << 2000.0 << QList<double> { 300, 100 };
    }
    void tableColumnWidths()
    {
        QFETCH(double, offered);
        const BoardTableLayout layout { 2, 10, 4, 60 };
        const QList<QSizeF> natural { { 300, 20 }, { 100, 20 } };
        const QList<QSizeF> narrowest { { 40, 60 }, { 30, 60 } };
        const auto measure = [&](int index, std::optional<double> width) {
            // A width of 0 asks for the narrowest size; no width, or any other, gets the natural
            // one. The four cells fill two columns, so index % 2 picks the column.
            return width && *width == 0 ? narrowest.at(index % 2) : natural.at(index % 2);
        };
        QTEST(layout.columnWidths(offered, 4, measure), "widths");
    }
};

HALVERY_TEST(BoardColumnsTest);
#include "BoardColumnsTest.moc"
