/*
 * Hands intervals and single events to one process-wide observer, if set, and to the debug log.
 */
#include "store/diagnostics/PerfSignpost.h"

#include <atomic>

// The warning threshold keeps debug output off until logging rules enable it.
Q_LOGGING_CATEGORY(lcPerf, "io.corbelt.quorvane.perf", QtWarningMsg)

namespace halvery::PerfSignpost {

namespace {
std::atomic<Observer> g_observer { nullptr };
}

void setObserver(Observer observer)
{
    g_observer.store(observer, std::memory_order_release);
}

bool isRecording()
{
    // Relaxed is enough for a null test; record() loads the pointer again with acquire before
    // calling it.
    return g_observer.load(std::memory_order_relaxed) != nullptr || lcPerf().isDebugEnabled();
}

void record(const char *name, qint64 nanoseconds)
{
    if (Observer o = g_observer.load(std::memory_order_acquire))
        o(name, nanoseconds);
    qCDebug(lcPerf, "%s: %.3f ms", name, double(nanoseconds) / 1e6);
}

void event(const char *name)
{
    if (Observer o = g_observer.load(std::memory_order_acquire))
        o(name, -1);
    qCDebug(lcPerf, "%s", name);
}

} // namespace halvery::PerfSignpost
