// The demo banner: a notice card with the demo text and "Leave Demo" while
// demo mode is on, nothing while it is off.

#include "support/TestMain.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/DemoBanner.h"
#include "ui/kit/KitButton.h"

#include <QtTest/QTest>

using namespace halvery;

class DemoBannerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsOnlyInDemoMode()
    {
        // Declared before the window, so the counter that the callback refers to outlives the
        // banner.
        int leaves = 0;
        QWidget window;
        auto *banner = new DemoBanner(
            DemoBanner::kMessage, [&] { ++leaves; }, &window);
        // isVisible() is true only when the parents are shown too. With the window shown first, a
        // hidden banner is hidden by its own state.
        window.show();
        QVERIFY(!banner->card());
        QVERIFY(!banner->isVisible());

        banner->setDemo(true);
        AlertCard *card = banner->card();
        QVERIFY(card);
        QVERIFY(banner->isVisible());
        QCOMPARE(card->kind(), AlertCardKind::notice);
        QCOMPARE(card->symbol(), QStringLiteral("info.circle"));
        QCOMPARE(banner->message(), QStringLiteral("Demo: sample sessions, no computer connected"));
        QVERIFY(!card->closeButton());
        QVERIFY(!card->isFloating());
        QVERIFY(card->actionButton());
        QCOMPARE(card->actionButton()->text(), QStringLiteral("Leave Demo"));
        card->actionButton()->click();
        QCOMPARE(leaves, 1);

        banner->setDemo(false);
        // Asks the banner again: the card pointer fetched while demo mode was on must not be used
        // from here.
        QVERIFY(!banner->card());
        QVERIFY(!banner->isVisible());
    }
};

HALVERY_TEST(DemoBannerTest);
#include "tst_demobanner.moc"
