// Idle reports in virtual time: one report at the first tick online, then
// at most one a minute and only when the last-input moment moved by 30 s;
// a server seen offline starts over; removed servers lose their throttle;
// whole seconds rounded down; no idle source, no reports.

#include "platform/IdleTimeSource.h"
#include "store/diagnostics/MacIdleReporter.h"
#include "store/hub/HubFixture.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;

namespace {

struct IdleRig
{
    IdleRig()
    {
        f.storeList({ HubFixture::entry("a", "http://a.example:1") });
        f.build();
        f.setOnline(connection(), true);
        f.clock.advance(1'000'000); // wall time well past 0
    }
    ServerConnection *connection() const { return f.hub->connections().first(); }
    QList<qint64> sent() const
    {
        QList<qint64> out;
        for (const auto &m : f.made.last().probe->sentOf<AppToServer::MacIdle>())
            out.append(m.idleSeconds);
        return out;
    }
    // Lets `seconds` pass in 10 s ticks; the user idle when `idle`, else
    // active (idle 1 s at every tick).
    void pass(int seconds, bool idle)
    {
        for (int s = 0; s < seconds; s += 10) {
            source.idleSeconds = idle ? *source.idleSeconds + 10 : 1;
            f.clock.advance(10'000);
        }
    }

    HubFixture f;
    MemoryIdleTimeSource source;
    MacIdleReporter reporter { source, f.clock };
};

} // namespace

class IdleReportsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void activeUserHearsAtMostOnceAMinute()
    {
        IdleRig rig;
        rig.source.idleSeconds = 59.9;
        rig.reporter.attach(rig.f.hub.get());
        QCOMPARE(rig.sent(), QList<qint64> { 59 }); // the first tick, rounded down
        rig.pass(50, false);
        QCOMPARE(rig.sent().size(), 1); // under a minute
        rig.pass(10, false);
        QCOMPARE(rig.sent(), (QList<qint64> { 59, 1 }));
        rig.pass(60, false);
        QCOMPARE(rig.sent(), (QList<qint64> { 59, 1, 1 }));
    }

    void idleUserHearsOnceThenOnComingBack()
    {
        IdleRig rig;
        rig.source.idleSeconds = 5;
        rig.reporter.attach(rig.f.hub.get());
        rig.pass(300, true);
        QCOMPARE(rig.sent(), QList<qint64> { 5 }); // the last input never moved
        rig.pass(10, false);
        QCOMPARE(rig.sent(), (QList<qint64> { 5, 1 }));
    }

    void offlineServerStartsOver()
    {
        IdleRig rig;
        rig.source.idleSeconds = 5;
        rig.reporter.attach(rig.f.hub.get());
        rig.f.setOnline(rig.connection(), false);
        rig.f.clock.advance(10'000);
        QCOMPARE(rig.reporter.throttle(&rig.connection()->store()), MacIdleThrottle {});
        rig.f.setOnline(rig.connection(), true);
        rig.f.clock.advance(10'000);
        QCOMPARE(rig.sent().size(), 2); // at the first tick back online
    }

    void removedServerLosesItsThrottle()
    {
        IdleRig rig;
        rig.reporter.attach(rig.f.hub.get());
        QCOMPARE(rig.reporter.throttleCount(), 1);
        rig.f.hub->remove("a");
        rig.f.clock.advance(10'000);
        QCOMPARE(rig.reporter.throttleCount(), 0);
    }

    void noIdleSourceSendsNothing()
    {
        IdleRig rig;
        rig.source.idleSeconds = std::nullopt;
        rig.reporter.attach(rig.f.hub.get());
        for (int tick = 0; tick < 12; ++tick)
            rig.f.clock.advance(10'000);
        QVERIFY(rig.sent().isEmpty());
        QCOMPARE(rig.source.reads, 13);
    }
};

HALVERY_TEST(IdleReportsTest);
#include "tst_idlereports.moc"
