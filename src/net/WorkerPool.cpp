#include "net/WorkerPool.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <cstdlib>

namespace halvery {

namespace {

struct KeptPools
{
    QMutex lock;
    QList<QThreadPool *> pools;
};

// Never destroyed either: the exit handler below reads it.
KeptPools &kept()
{
    static auto *pools = new KeptPools;
    return *pools;
}

} // namespace

QThreadPool *keptPool(QThreadPool *pool)
{
    // Registered with the first pool, so it runs before the statics made
    // before it are destroyed, and before the libraries' own teardown (which
    // comes after every handler the program registers).
    static const bool registered = [] {
        std::atexit(finishKeptPools);
        return true;
    }();
    (void)registered;
    const QMutexLocker locker(&kept().lock);
    kept().pools.append(pool);
    return pool;
}

void finishKeptPools()
{
    QList<QThreadPool *> pools;
    {
        const QMutexLocker locker(&kept().lock);
        pools = kept().pools;
    }
    for (QThreadPool *pool : std::as_const(pools))
        pool->clear();
    for (QThreadPool *pool : std::as_const(pools))
        pool->waitForDone();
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

} // namespace halvery
