#include "net/WorkerPool.h"
#include "support/TestMain.h"

#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <atomic>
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
        finishKeptPools();
        QVERIFY(runningFinished);
        QCOMPARE(queuedRan.load(), 0);
        // Still usable afterwards.
        std::atomic<bool> later = false;
        pool->start([&] { later = true; });
        pool->waitForDone();
        QVERIFY(later);
    }
};

HALVERY_TEST(WorkerPoolTest);
#include "tst_workerpool.moc"
