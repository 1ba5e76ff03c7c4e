#include "net/WorkerPool.h"
#include "support/TestChild.h"
#include "support/TestMain.h"

#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <semaphore>

using namespace halvery;

class WorkerPoolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // At the process's end a kept pool's running job is waited for (it may be
    // deep in a library about to be unloaded) and the jobs still queued
    // behind it are dropped, not run.
    void endWaitsForRunningJobsAndDropsQueuedOnes()
    {
        QThreadPool *pool = keptPool(new QThreadPool);
        pool->setMaxThreadCount(1);
        std::binary_semaphore started(0);
        std::atomic<bool> runningFinished = false;
        std::atomic<int> queuedRan = 0;
        pool->start([&] {
            started.release();
            QThread::msleep(100);
            runningFinished = true;
        });
        for (int i = 0; i < 3; ++i)
            pool->start([&] { ++queuedRan; });
        started.acquire();
        // The wait is generous: the running job ends it, whatever the load.
        QVERIFY(finishKeptPools(halvery::test::kEventuallyMs));
        QVERIFY(runningFinished);
        QCOMPARE(queuedRan.load(), 0);
        // Still usable afterwards.
        std::atomic<bool> later = false;
        pool->start([&] { later = true; });
        pool->waitForDone();
        QVERIFY(later);
    }

    // A job that cannot be stopped keeps the end waiting no longer than its
    // wait (the end gives up on it, still held); a stop registered before
    // (ending what the job waits on) lets it finish within the wait.
    void endWaitsAFractionOfASecondAtMost()
    {
        QThreadPool *pool = keptPool(new QThreadPool);
        std::binary_semaphore started(0);
        static std::atomic<bool> finished; // the job may outlive a failed check
        finished = false;
        pool->start([&started] {
            started.release();
            held().acquire();
            finished = true;
        });
        started.acquire();
        QVERIFY(!finishKeptPools(200));
        QVERIFY(!finished);

        // The wait is generous: only the stop can end the job.
        beforeFinishingKeptPools([] { held().release(); });
        QVERIFY(finishKeptPools(halvery::test::kEventuallyMs));
        QVERIFY(finished);
    }

    // A process that ends while a kept pool's job still runs is ended early,
    // with the status it was ending with: a failure stays a failure. The
    // process is a fresh start of this executable (a fork of the test, whose
    // other threads may hold a lock at that moment, can hang in the child).
    void anEarlyEndKeepsTheExitStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("failure") << 3;
        QTest::newRow("success") << 0;
    }
    void anEarlyEndKeepsTheExitStatus()
    {
        QFETCH(int, status);
        if (test::isTestChild()) {
            QThreadPool *pool = keptPool(new QThreadPool);
            std::binary_semaphore started(0);
            pool->start([&started] {
                started.release();
                for (;;)
                    QThread::sleep(60);
            });
            started.acquire();
            std::fflush(nullptr);
            std::exit(status);
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HALVERY_TEST_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("anEarlyEndKeepsTheExitStatus:") + QString::fromUtf8(QTest::currentDataTag()) });
        QVERIFY(child.waitForStarted(test::kEventuallyMs));
        QVERIFY(child.waitForFinished(test::kEventuallyMs));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), status);
    }

    // A gate lets one kind of job hold at most its share of a pool's
    // threads: the rest wait without a thread, other jobs still run.
    void gateHoldsAtMostItsShare()
    {
        QThreadPool pool;
        pool.setMaxThreadCount(3);
        JobGate gate(pool, 2);
        std::counting_semaphore<8> release(0);
        std::atomic<int> ran = 0;
        for (int i = 0; i < 5; ++i) {
            gate.start([&] {
                release.acquire();
                ++ran;
            });
        }
        QCOMPARE(gate.runningCount(), 2);
        std::atomic<bool> other = false;
        pool.start([&] { other = true; });
        QTRY_VERIFY(other);
        release.release(5);
        QTRY_COMPARE(ran.load(), 5);
        QTRY_COMPARE(gate.runningCount(), 0);
        pool.waitForDone();
    }

    // Jobs of one key (one document's pages) run one at a time and let the
    // others pass: a slow key holds one slot of the gate, never all of them.
    void aSlowKeyHoldsOneSlot()
    {
        QThreadPool pool;
        pool.setMaxThreadCount(3);
        JobGate gate(pool, 2);
        std::counting_semaphore<64> release(0);
        std::atomic<int> slowRunning = 0;
        std::atomic<int> slowMost = 0;
        std::atomic<int> slowRan = 0;
        std::atomic<bool> other = false;
        int document = 0;
        // Held jobs are let go on every way out (a failed check included).
        const auto letGo = qScopeGuard([&] {
            release.release(3);
            pool.waitForDone();
        });
        for (int i = 0; i < 3; ++i) {
            gate.start(
                [&] {
                    const int now = ++slowRunning;
                    slowMost = std::max(slowMost.load(), now);
                    release.acquire();
                    --slowRunning;
                    ++slowRan;
                },
                &document);
        }
        gate.start([&] { other = true; });
        QTRY_VERIFY(other);
        QCOMPARE(gate.runningCount(), 1);
        QCOMPARE(gate.waitingCount(), 2);
        release.release(3);
        QTRY_COMPARE(slowRan.load(), 3);
        QCOMPARE(slowMost.load(), 1);
        QTRY_COMPARE(gate.runningCount(), 0);
    }

    // What waits at a gate when the pools finish is dropped as the pools'
    // queues are: it never runs later (a hostile PDF's page asked for before
    // the end no longer draws after it), and a job the pool dropped unrun
    // gives its slot back, so the gate still starts jobs afterwards.
    void theEndDropsWhatWaitsAtAGate()
    {
        QThreadPool *pool = keptPool(new QThreadPool);
        pool->setMaxThreadCount(1);
        JobGate gate(*pool, 1);
        std::binary_semaphore started(0);
        std::atomic<int> waitingRan = 0;
        // The running job ends once the end has begun (a stop lets it go).
        static std::counting_semaphore<1024> release(0);
        static const bool registered = [] {
            beforeFinishingKeptPools([] { release.release(); });
            return true;
        }();
        (void)registered;
        gate.start([&] {
            started.release();
            release.acquire();
        });
        for (int i = 0; i < 2; ++i)
            gate.start([&] { ++waitingRan; });
        started.acquire();
        QCOMPARE(gate.waitingCount(), 2);
        // The wait is generous: the stop lets the running job go.
        QVERIFY(finishKeptPools(halvery::test::kEventuallyMs));
        QCOMPARE(gate.waitingCount(), 0);
        std::atomic<bool> later = false;
        gate.start([&] { later = true; });
        QTRY_VERIFY(later);
        pool->waitForDone();
        QCOMPARE(waitingRan.load(), 0);

        // The gate's job queued behind another job of the pool, dropped by
        // the end unrun: its slot comes back.
        std::binary_semaphore busy(0);
        std::binary_semaphore letGo(0);
        pool->start([&] {
            busy.release();
            letGo.acquire();
        });
        busy.acquire();
        std::atomic<bool> dropped = false;
        gate.start([&] { dropped = true; });
        QCOMPARE(gate.runningCount(), 1);
        QVERIFY(!finishKeptPools(100));
        letGo.release();
        pool->waitForDone();
        QVERIFY(!dropped);
        QCOMPARE(gate.runningCount(), 0);
        std::atomic<bool> after = false;
        gate.start([&] { after = true; });
        QTRY_VERIFY(after);
        pool->waitForDone();
    }

private:
    static std::counting_semaphore<1024> &held()
    {
        static std::counting_semaphore<1024> semaphore(0);
        return semaphore;
    }
};

HALVERY_TEST(WorkerPoolTest);
#include "tst_workerpool.moc"
