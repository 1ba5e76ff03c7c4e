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
#include <optional>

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

namespace {

// Every gate alive, so that the end drops what waits at each.
struct Gates
{
    std::mutex lock;
    std::vector<JobGate *> all;
};

Gates &gates()
{
    static auto *all = new Gates; // never destroyed: the exit reads it
    return *all;
}

} // namespace

JobGate::JobGate(QThreadPool &pool, int limit)
    : m_pool(pool)
    , m_limit(std::max(1, limit))
{
    static const bool registered = [] {
        beforeFinishingKeptPools(&JobGate::dropEveryGatesWaiting);
        return true;
    }();
    (void)registered;
    const std::lock_guard lock(gates().lock);
    gates().all.push_back(this);
}

JobGate::~JobGate()
{
    const std::lock_guard lock(gates().lock);
    std::erase(gates().all, this);
}

bool JobGate::mayStartLocked(const void *key) const
{
    return m_running < m_limit
        && (!key || std::find(m_runningKeys.cbegin(), m_runningKeys.cend(), key) == m_runningKeys.cend());
}

void JobGate::start(std::function<void()> job, const void *key)
{
    {
        const std::lock_guard lock(m_lock);
        if (!mayStartLocked(key)) {
            m_waiting.push_back({ std::move(job), key });
            return;
        }
        ++m_running;
        if (key)
            m_runningKeys.push_back(key);
    }
    launch({ std::move(job), key });
}

int JobGate::runningCount() const
{
    const std::lock_guard lock(m_lock);
    return m_running;
}

int JobGate::waitingCount() const
{
    const std::lock_guard lock(m_lock);
    return int(m_waiting.size());
}

void JobGate::launch(Waiting job)
{
    // Gives the slot back when the job has run, or when the pool drops it
    // unrun (the end clears the pools' queues): either way exactly once.
    struct Slot
    {
        Slot(JobGate *owner, const void *held)
            : gate(owner)
            , key(held)
        {
        }
        Slot(const Slot &) = delete;
        Slot &operator=(const Slot &) = delete;
        ~Slot()
        {
            if (!ran)
                gate->finishOne(key, false);
        }
        JobGate *const gate;
        const void *const key;
        bool ran = false;
    };
    auto slot = std::make_shared<Slot>(this, job.key);
    m_pool.start([slot, job = std::move(job.job)] {
        slot->ran = true;
        job();
        slot->gate->finishOne(slot->key, true);
    });
}

void JobGate::finishOne(const void *key, bool ran)
{
    std::optional<Waiting> next;
    {
        const std::lock_guard lock(m_lock);
        --m_running;
        if (key)
            m_runningKeys.erase(std::find(m_runningKeys.begin(), m_runningKeys.end(), key));
        // A job dropped unrun was dropped by the end: nothing starts then.
        if (!ran || keptPoolsFinishing())
            return;
        const auto it = std::find_if(
            m_waiting.begin(), m_waiting.end(), [this](const Waiting &w) { return mayStartLocked(w.key); });
        if (it == m_waiting.end())
            return;
        next = std::move(*it);
        m_waiting.erase(it);
        ++m_running;
        if (next->key)
            m_runningKeys.push_back(next->key);
    }
    launch(std::move(*next));
}

void JobGate::dropWaiting()
{
    std::deque<Waiting> dropped;
    {
        const std::lock_guard lock(m_lock);
        dropped.swap(m_waiting);
    }
    // What the jobs hold is let go here, outside the lock.
}

void JobGate::dropEveryGatesWaiting()
{
    const std::lock_guard lock(gates().lock);
    for (JobGate *gate : gates().all)
        gate->dropWaiting();
}

} // namespace halvery
