#include "net/WorkerPool.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace halvery {

namespace {

struct KeptPools
{
    QMutex lock;
    QList<QThreadPool *> pools;
    QList<void (*)()> stops;
    std::atomic<bool> finishing = false;
};

// Never destroyed either: the exit handler below reads it.
KeptPools &kept()
{
    static auto *pools = new KeptPools;
    return *pools;
}

// Told the status the process ends with (glibc's on_exit), so an early end
// keeps it: a failure is never ended as a success.
void finishAtExit(int status, void *)
{
    if (finishKeptPools())
        return;
    // A job still runs (it cannot be stopped from outside): tearing down
    // the libraries under it would crash, and waiting for it would keep a
    // windowless process running. End here.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

QThreadPool *keptPool(QThreadPool *pool)
{
    // Registered with the first pool, so it runs before the statics made
    // before it are destroyed, and before the libraries' own teardown (which
    // comes after every handler the program registers).
    static const bool registered = [] {
        ::on_exit(finishAtExit, nullptr);
        return true;
    }();
    (void)registered;
    const QMutexLocker locker(&kept().lock);
    kept().pools.append(pool);
    return pool;
}

void beforeFinishingKeptPools(void (*stop)())
{
    const QMutexLocker locker(&kept().lock);
    kept().stops.append(stop);
}

bool keptPoolsFinishing()
{
    return kept().finishing;
}

bool finishKeptPools(int waitMs)
{
    QList<QThreadPool *> pools;
    QList<void (*)()> stops;
    {
        const QMutexLocker locker(&kept().lock);
        pools = kept().pools;
        stops = kept().stops;
    }
    kept().finishing = true;
    for (void (*stop)() : std::as_const(stops))
        stop();
    for (QThreadPool *pool : std::as_const(pools))
        pool->clear();
    QDeadlineTimer deadline(waitMs);
    bool done = true;
    for (QThreadPool *pool : std::as_const(pools))
        done = pool->waitForDone(int(std::max<qint64>(0, deadline.remainingTime()))) && done;
    // Whatever ran has finished (or the process ends now): the pools may
    // take jobs again.
    kept().finishing = false;
    return done;
}

QThreadPool *newWorkerPool(const QString &name)
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
    pool->setObjectName(name);
    return keptPool(pool);
}

QThreadPool &decodeWorkers()
{
    static QThreadPool *pool = newWorkerPool(QStringLiteral("decode workers"));
    return *pool;
}

JobGate::JobGate(QThreadPool &pool, int limit)
    : m_pool(pool)
    , m_limit(std::max(1, limit))
{
}

void JobGate::start(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_lock);
        if (m_running >= m_limit) {
            m_waiting.push_back(std::move(job));
            return;
        }
        ++m_running;
    }
    launch(std::move(job));
}

int JobGate::runningCount() const
{
    const std::lock_guard lock(m_lock);
    return m_running;
}

void JobGate::launch(std::function<void()> job)
{
    m_pool.start([this, job = std::move(job)] {
        job();
        finishOne();
    });
}

void JobGate::finishOne()
{
    std::function<void()> next;
    {
        const std::lock_guard lock(m_lock);
        if (m_waiting.empty() || keptPoolsFinishing()) {
            --m_running;
            return;
        }
        next = std::move(m_waiting.front());
        m_waiting.pop_front();
    }
    launch(std::move(next));
}

} // namespace halvery
