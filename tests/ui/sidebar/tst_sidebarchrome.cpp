// The card behind an open routine's rows: rounded only at the card's ends,
// joined across the rows between, nothing for rows outside a card; and the
// fold animation's duration under the animation setting.

#include "SidebarViewsSupport.h"
#include "support/ScopedLook.h"
#include "support/TestMain.h"
#include "ui/sidebar/SidebarFolderChrome.h"

#include <QtGui/QPainter>

using namespace halvery;
using namespace halvery::test;

namespace {

constexpr int kRowHeight = 28;
constexpr int kWidth = 220;

// Four rows of one card, then a row outside it.
QImage cardImage(bool dark)
{
    QImage image(kWidth, 5 * (kRowHeight + 2), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QList<SidebarCardSegment> segments { SidebarCardSegment::top, SidebarCardSegment::middle,
        SidebarCardSegment::middle, SidebarCardSegment::bottom, SidebarCardSegment::none };
    for (int i = 0; i < segments.size(); ++i)
        SidebarCardBackground { segments[i] }.paint(painter, QRectF(0, i * (kRowHeight + 2), kWidth, kRowHeight), dark);
    return image;
}

} // namespace

class SidebarChromeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardSegments_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<double>("height");
        QTest::newRow("none") << int(SidebarCardSegment::none) << 0.0;
        QTest::newRow("top") << int(SidebarCardSegment::top) << 30.0;
        QTest::newRow("middle") << int(SidebarCardSegment::middle) << 30.0;
        QTest::newRow("bottom") << int(SidebarCardSegment::bottom) << 28.0;
        QTest::newRow("single") << int(SidebarCardSegment::single) << 28.0;
    }
    void cardSegments()
    {
        QFETCH(int, segment);
        QFETCH(double, height);
        const QRectF card = SidebarCardBackground { SidebarCardSegment(segment) }.rect(QRectF(0, 0, 100, 28));
        QCOMPARE(card.height(), height);
    }

    void cardRendersAsOnePiece()
    {
        for (const bool dark : { false, true }) {
            LookFixture look(dark);
            const QImage image = cardImage(dark);
            QVERIFY(image.save(renderPath(QStringLiteral("routine-card"), dark)));
            // Rounded outer corners, square inner ones, no seam between rows,
            // nothing under the row outside the card.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QVERIFY(qAlpha(image.pixel(0, kRowHeight + 2)) > 0);
            QVERIFY(qAlpha(image.pixel(kWidth / 2, kRowHeight + 1)) > 0);
            QCOMPARE(qAlpha(image.pixel(0, 4 * (kRowHeight + 2) - 3)), 0);
            QCOMPARE(qAlpha(image.pixel(kWidth / 2, 4 * (kRowHeight + 2) + 5)), 0);
            QVERIFY(qAlpha(image.pixel(kWidth / 2, 3 * (kRowHeight + 2) + 5)) > 0);
        }
    }

    void foldDuration()
    {
        MemoryAppearancePreferences prefs;
        MemoryColorScheme scheme;
        AppLook look(&prefs, &scheme);
        const ScopedLook current(look);
        QCOMPARE(SidebarFolderChrome::foldDuration(true), SidebarFolderChrome::kFoldDurationMs);
        QCOMPARE(SidebarFolderChrome::foldDuration(false), 0);
        prefs.setAnimationsEnabled(false);
        look.refresh();
        QCOMPARE(SidebarFolderChrome::foldDuration(true), 0);
    }
};

HALVERY_TEST(SidebarChromeTest);
#include "tst_sidebarchrome.moc"
