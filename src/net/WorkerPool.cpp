#include "net/WorkerPool.h"

#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <algorithm>

namespace halvery {

QThreadPool *newWorkerPool(const QString &name)
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
    pool->setObjectName(name);
    return pool;
}

QThreadPool &decodeWorkers()
{
    static QThreadPool *pool = newWorkerPool(QStringLiteral("decode workers"));
    return *pool;
}

} // namespace halvery
