// The frame-burst rule and the frame-drop monitor in virtual time: missed
// frames per gap, bursts of three or more, the 2 s reset, the activity
// window that starts and stops the frames, and the flush when the app hides.

#include "net/Clock.h"
#include "store/diagnostics/FrameBurstDetector.h"
#include "store/diagnostics/FrameDropMonitor.h"
#include "support/TestMain.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>

using namespace halvery;

namespace {

constexpr quint64 k60Hz = 16'666'667;
constexpr quint64 kMs = 1'000'000;

// The hooks and the burst callback capture `this`, so a rig must stay where it was built.
// `monitor` is declared last and so destroyed first, while the clock, the flag and the list it
// refers to still exist.
struct MonitorRig
{
    MonitorRig()
    {
        FrameDropMonitor::Hooks hooks;
        // Read at every call, so a test hides the app by flipping `visible`.
        hooks.canRun = [this] { return visible; };
        hooks.frameInterval = [] { return k60Hz; };
        hooks.usesTimer = false;
        monitor = std::make_unique<FrameDropMonitor>(
            [this](const FrameBurstDetector::Burst &b) { bursts.append(b); }, hooks, clock);
        clock.advance(10'000);
    }
    // Virtual time in nanoseconds, the unit that frame() is given.
    quint64 now() const { return quint64(clock.monotonicMs()) * kMs; }
    void activity()
    {
        monitor->noteActivity(QStringLiteral("wire"));
        // Without this the start would still sit in the event queue and isRunning() would be
        // false.
        QCoreApplication::processEvents(); // the queued start
    }

    VirtualClock clock;
    bool visible = true;
    QList<FrameBurstDetector::Burst> bursts;
    std::unique_ptr<FrameDropMonitor> monitor;
};

} // namespace

class FrameDropTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fit the gap divided by the duration, rounded to the nearest whole, minus one: 25.1
    // / 16.67 = 1.506 gives 2 - 1 = 1, while 25.0 gives 1 - 1 = 0. A duration of zero must give 0
    // and not divide.
    void missedFramesPerGap_data()
    {
        QTest::addColumn<quint64>("gap");
        QTest::addColumn<quint64>("duration");
        QTest::addColumn<qint64>("missed");
        QTest::newRow("25.0 ms") << quint64(25'000'000) << k60Hz << qint64(0);
        QTest::newRow("25.1 ms") << quint64(25'100'000) << k60Hz << qint64(1);
        QTest::newRow("50 ms") << quint64(50'000'000) << k60Hz << qint64(2);
        QTest::newRow("one frame") << k60Hz << k60Hz << qint64(0);
        QTest::newRow("no duration") << quint64(90'000'000) << quint64(0) << qint64(0);
    }
    void missedFramesPerGap()
    {
        QFETCH(quint64, gap);
        QFETCH(quint64, duration);
        QFETCH(qint64, missed);
        QCOMPARE(FrameBurstDetector::missedFramesIn(gap, duration), missed);
    }

    void threeMissesMakeOneBurst()
    {
        FrameBurstDetector d;
        quint64 t = 1'000 * kMs;
        QCOMPARE(d.frame(t, k60Hz), std::nullopt);
        const quint64 runStart = t;
        // Each gap rounds to two frames (1.98, 2.16 and 2.04), so each adds one miss.
        const quint64 gaps[] = { 33 * kMs, 36 * kMs, 34 * kMs };
        for (quint64 gap : gaps) {
            t += gap;
            QCOMPARE(d.frame(t, k60Hz), std::nullopt);
        }
        // An on-time frame ends the run, and the burst comes out here, not at the third miss.
        t += k60Hz;
        const std::optional<FrameBurstDetector::Burst> burst = d.frame(t, k60Hz);
        QVERIFY(burst);
        // Three misses, the longest gap of 36 ms, and the time of the last frame before the first
        // late one.
        QCOMPARE(*burst, (FrameBurstDetector::Burst { 3, 36, runStart }));
        t += k60Hz;
        QCOMPARE(d.frame(t, k60Hz), std::nullopt);
    }

    void twoMissesMakeNone()
    {
        FrameBurstDetector d;
        quint64 t = 1'000 * kMs;
        d.frame(t, k60Hz);
        d.frame(t += 33 * kMs, k60Hz);
        d.frame(t += 33 * kMs, k60Hz);
        QCOMPARE(d.frame(t += k60Hz, k60Hz), std::nullopt);
        QCOMPARE(d.missedFrames, 0);
        // The run was cleared: one more miss is not a third.
        d.frame(t += 33 * kMs, k60Hz);
        QCOMPARE(d.frame(t += k60Hz, k60Hz), std::nullopt);
    }

    void activityStartsAndTheWindowStopsFrames()
    {
        MonitorRig rig;
        QVERIFY(!rig.monitor->isRunning());
        rig.activity();
        QVERIFY(rig.monitor->isRunning());
        QCOMPARE(rig.monitor->lastActivitySource(), QStringLiteral("wire"));
        // More activity moves the deadline.
        rig.clock.advance(1500);
        rig.activity();
        // 3 s after the first activity but 1.5 s after the second: still running just because the
        // deadline moved.
        rig.clock.advance(1500);
        QVERIFY(rig.monitor->isRunning());
        // Now 2.1 s after the last activity, past the window.
        rig.clock.advance(600);
        QVERIFY(!rig.monitor->isRunning());
        // The next input starts a new run.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        // The event is only mapped to its label here; the activity() call below does the restart.
        QCOMPARE(FrameDropMonitor::inputSource(key), std::optional<QString>(QStringLiteral("input keyDown")));
        rig.activity();
        QVERIFY(rig.monitor->isRunning());
    }

    void hiddenAppStartsNoFrames()
    {
        MonitorRig rig;
        rig.visible = false;
        rig.activity();
        QVERIFY(!rig.monitor->isRunning());
        // The source is noted even when canRun refuses the start.
        QCOMPARE(rig.monitor->lastActivitySource(), QStringLiteral("wire"));
    }

    void aTwoSecondGapResets()
    {
        MonitorRig rig;
        rig.activity();
        quint64 t = rig.now();
        rig.monitor->frame(t, k60Hz);
        rig.monitor->frame(t += 33 * kMs, k60Hz);
        rig.monitor->frame(t += 33 * kMs, k60Hz);
        // Counted as a gap, 2 s would be 119 misses and a burst of its own. Had the run of two
        // survived instead, the next miss would make it three.
        rig.monitor->frame(t += 2'000 * kMs, k60Hz); // a pause: the run is gone
        rig.monitor->frame(t += 33 * kMs, k60Hz);
        rig.monitor->frame(t += k60Hz, k60Hz);
        QVERIFY(rig.bursts.isEmpty());
    }

    void hidingFlushesThePendingRunOnce()
    {
        MonitorRig rig;
        rig.activity();
        quint64 t = rig.now();
        rig.monitor->frame(t, k60Hz);
        // 40 ms is 2.4 frames, rounded to 2: one miss per gap, so three are pending with no
        // on-time frame yet to report them.
        for (int i = 0; i < 3; ++i)
            rig.monitor->frame(t += 40 * kMs, k60Hz);
        QVERIFY(rig.bursts.isEmpty());
        rig.visible = false;
        rig.monitor->frame(t += k60Hz, k60Hz); // the frame finds the app hidden
        QCOMPARE(rig.bursts.size(), 1);
        QCOMPARE(rig.bursts.first().missedFrames, 3 * 1);
        QVERIFY(!rig.monitor->isRunning());
        // Stopping again must not report the flushed run a second time.
        rig.monitor->stopLink();
        QCOMPARE(rig.bursts.size(), 1);
    }
};

// The test class is defined in this .cpp, so its moc output has to be included below.
HALVERY_TEST(FrameDropTest);
#include "tst_framedrop.moc"
