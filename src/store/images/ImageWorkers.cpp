#include "store/images/ImageWorkers.h"

#include "net/WorkerPool.h"

#include <QtCore/QThreadPool>

#include <algorithm>

namespace halvery {

QThreadPool &imageWorkers()
{
    static QThreadPool *pool = newWorkerPool(QStringLiteral("image workers"));
    return *pool;
}

JobGate &boardMediaJobs()
{
    static auto *gate = [] {
        QThreadPool &pool = imageWorkers();
        return new JobGate(pool, std::min(2, pool.maxThreadCount() - 1));
    }();
    return *gate;
}

} // namespace halvery
