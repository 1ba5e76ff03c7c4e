#include "store/images/ImageWorkers.h"

#include "net/WorkerPool.h"

#include <QtCore/QThreadPool>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace halvery {

QThreadPool &imageWorkers()
{
    static QThreadPool *pool = newWorkerPool(QStringLiteral("image workers"));
    return *pool;
}

void lowerThreadPriority()
{
    // Steps of the nice value: about a tenth of a core's share beside a
    // thread at the process's own.
    constexpr int kLower = 10;
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // On Linux the nice value is each thread's own.
    const auto thread = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        (void)::setpriority(PRIO_PROCESS, thread, std::min(19, nice + kLower));
}

void releaseOffThread(QImage image)
{
    // Below this a free is quick wherever it runs.
    constexpr qint64 kOffThreadBytes = 1024 * 1024;
    if (image.sizeInBytes() < kOffThreadBytes || !image.isDetached())
        return;
    // At the thread's own priority: a free is over at once, and lowering a
    // worker would hold back the PDF page it draws next.
    imageWorkers().start([pixels = std::move(image)]() mutable { pixels = QImage(); });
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
