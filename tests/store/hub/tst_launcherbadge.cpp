// The launcher badge: the hub sums one count per server onto its badge
// (the live launcher badge itself skips a total it shows already).

#include "store/hub/HubFixture.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

class LauncherBadgeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sumsTheServersCounts()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();

        // Each server's notifier writes through its part of the hub's badge.
        const auto a = hub.badgePart(QStringLiteral("a"));
        const auto b = hub.badgePart(QStringLiteral("b"));
        a->setCount(3);
        b->setCount(2);
        QCOMPARE(f.badge->count, 5);
        a->setCount(0);
        QCOMPARE(f.badge->count, 2);
        // The same counts again keep the total.
        b->setCount(2);
        a->setCount(0);
        QCOMPARE(f.badge->count, 2);
        b->setCount(0);
        QCOMPARE(f.badge->count, 0);
        QCOMPARE(hub.badge().total(), 0);
        QVERIFY(hub.badge().counts().isEmpty());
    }
};

HALVERY_TEST(LauncherBadgeTest);
#include "tst_launcherbadge.moc"
