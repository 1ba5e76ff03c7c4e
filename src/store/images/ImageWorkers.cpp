#include "store/images/ImageWorkers.h"

#include "net/WorkerPool.h"

namespace halvery {

QThreadPool &imageWorkers()
{
    static QThreadPool *pool = newWorkerPool(QStringLiteral("image workers"));
    return *pool;
}

} // namespace halvery
