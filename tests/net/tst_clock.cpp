// The injectable clock's timer handles: a scheduled call runs only while its
// handle lives, so an owner that keeps the handle as a member is never called
// after its death; a sleeping coroutine whose frame goes is never resumed.

#include "net/Clock.h"
#include "support/TestMain.h"

#include <QCoro/QCoroTask>
#include <QtTest/QtTest>

#include <memory>

using namespace halvery;

namespace {

// An owner whose scheduled call writes into it.
struct Owner
{
    explicit Owner(Clock &clock) { timer = clock.schedule(100, [this] { ++fired; }); }
    int fired = 0;
    TimerHandle timer;
};

QCoro::Task<void> sleeper(VirtualClock &clock, std::shared_ptr<int> woke)
{
    co_await halvery::sleep(clock, 100);
    ++*woke;
}

} // namespace

class ClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What happens to a call depending on what becomes of its handle.
    void handleDecidesWhetherTheCallRuns_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("runs");
        QTest::newRow("kept") << "kept" << 1;
        QTest::newRow("cancelled") << "cancelled" << 0;
        QTest::newRow("destroyed") << "destroyed" << 0;
        QTest::newRow("never kept") << "dropped" << 0;
        QTest::newRow("overwritten") << "overwritten" << 0;
        QTest::newRow("moved on") << "moved" << 1;
    }
    void handleDecidesWhetherTheCallRuns()
    {
        QFETCH(QString, what);
        QFETCH(int, runs);
        VirtualClock clock;
        int ran = 0;
        TimerHandle kept;
        {
            TimerHandle handle = clock.schedule(50, [&ran] { ++ran; });
            if (what == "kept")
                kept = std::move(handle);
            else if (what == "cancelled")
                handle.cancel();
            else if (what == "dropped")
                (void)clock.schedule(50, [&ran] { ++ran; });
            else if (what == "overwritten")
                handle = TimerHandle();
            else if (what == "moved") {
                TimerHandle moved(std::move(handle));
                kept = std::move(moved);
                QVERIFY(!handle.isActive());
            }
        }
        clock.advance(100);
        QCOMPARE(ran, runs);
        QCOMPARE(clock.pendingCount(), 0);
        QVERIFY(!kept.isActive());
    }

    // An owner destroyed with its call pending is never called, on the
    // system clock as well: the event loop runs past the due time.
    void ownerDestroyedWithCallPending_data()
    {
        QTest::addColumn<bool>("virtualTime");
        QTest::newRow("virtual") << true;
        QTest::newRow("system") << false;
    }
    void ownerDestroyedWithCallPending()
    {
        QFETCH(bool, virtualTime);
        VirtualClock virtualClock;
        Clock &clock = virtualTime ? static_cast<Clock &>(virtualClock) : Clock::system();
        auto owner = std::make_unique<Owner>(clock);
        QVERIFY(owner->timer.isActive());
        owner.reset();
        if (virtualTime) {
            virtualClock.advance(1000);
            QCOMPARE(virtualClock.pendingCount(), 0);
        } else {
            // A later call of the same clock runs only after the earlier one was due.
            bool later = false;
            const TimerHandle marker = clock.schedule(150, [&later] { later = true; });
            QTRY_VERIFY(later);
        }
    }

    // A call may replace its own handle (a repeating tick) and cancel itself.
    void callRearmsThroughItsOwnHandle()
    {
        VirtualClock clock;
        int ticks = 0;
        TimerHandle tick;
        std::function<void()> arm = [&] {
            tick = clock.schedule(10, [&] {
                if (++ticks < 3)
                    arm();
                else
                    tick.cancel();
            });
        };
        arm();
        clock.advance(100);
        QCOMPARE(ticks, 3);
        QCOMPARE(clock.pendingCount(), 0);
    }

    // Side-by-side calls of one owner go with the group.
    void groupCancelsEveryCallWhenItGoes()
    {
        VirtualClock clock;
        int ran = 0;
        {
            TimerGroup group;
            for (int i = 0; i < 3; ++i)
                group.add(clock.schedule(10 * (i + 1), [&ran] { ++ran; }));
            clock.advance(10);
            QCOMPARE(ran, 1);
            group.add(clock.schedule(5, [&ran] { ++ran; }));
            QCOMPARE(group.activeCount(), 3);
        }
        clock.advance(100);
        QCOMPARE(ran, 1);
    }

    // A sleeping coroutine keeps its timer in its own frame: it wakes even
    // when nobody holds its task any more.
    void sleepWakesWhileTheFrameLives()
    {
        VirtualClock clock;
        auto woke = std::make_shared<int>(0);
        {
            QCoro::Task<void> task = sleeper(clock, woke);
            QCOMPARE(clock.pendingCount(), 1);
        }
        clock.advance(50);
        QCOMPARE(*woke, 0);
        clock.advance(50);
        QCOMPARE(*woke, 1);
        QCOMPARE(clock.pendingCount(), 0);
    }
};

HALVERY_TEST(ClockTest);

#include "tst_clock.moc"
