// Demo mode through the hub: switching it on gives the first server the demo
// stack, switching it off brings the first server's own stack back and the
// demo's private cache folder goes with the demo stack.

#include "store/hub/HubFixture.h"
#include "support/TestMain.h"

#include "store/demo/DemoMode.h"
#include "store/demo/FixtureMessageSource.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

class HubDemoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { DemoMode::setActive(false); }

    void demoReplacesOnlyTheFirstServerAndLeavesNoFolder()
    {
        HubFixture f;
        f.storeList({ HubFixture::entry("one", "http://localhost:13220"),
            HubFixture::entry("two", "https://build.example.org:13220") });
        Preferences demoDefaults(f.dir.filePath(QStringLiteral("demo.json")));
        ServerHub::Setup setup = f.setup();
        setup.makeConnection = DemoMode::factory(f.factory(), std::nullopt, &demoDefaults, f.clock);

        DemoMode::setActive(true);
        ServerHub hub(std::move(setup));
        hub.startAll();
        f.drain();
        QCOMPARE(hub.connections().size(), 2);
        ServerConnection *demo = hub.connections().at(0);
        QVERIFY(demo->isDemo());
        QVERIFY(!hub.connections().at(1)->isDemo());
        QCOMPARE(demo->id(), QStringLiteral("one"));
        const QString folder = demo->store().cache().directory();
        QVERIFY(QFileInfo(folder).isDir());
        // The sample sessions arrive through the demo store.
        QVERIFY(QTest::qWaitFor([&] { return !demo->store().sessions().isEmpty(); }, 5000));

        // Leaving demo mode: the hub rebuilds, the first server is live again.
        DemoMode::setActive(false);
        hub.removeAllAndRebuild();
        hub.startAll();
        f.drain();
        QCOMPARE(hub.connections().size(), 2);
        QVERIFY(!hub.connections().at(0)->isDemo());
        QCOMPARE(hub.connections().at(0)->entry().url, QUrl("http://localhost:13220"));
        QVERIFY(QTest::qWaitFor([&] { return !QFileInfo::exists(folder); }, 5000));
        // The real stacks made: both entries at start-up and again after.
        int madeFirst = 0;
        for (const HubFixture::Made &m : f.made)
            madeFirst += m.isFirst ? 1 : 0;
        QCOMPARE(madeFirst, 1);
    }
};

HALVERY_TEST(HubDemoTest);

#include "tst_hubdemo.moc"
