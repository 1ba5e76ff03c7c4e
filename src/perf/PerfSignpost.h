#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>

#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcPerf)

namespace halvery {

// Named intervals of performance work on the "io.corbelt.quorvane.perf" log category.
// Costs one category check when debug output of the category is off.
namespace PerfSignpost {

template <typename Body> auto measure(const char *name, Body &&body)
{
    if (!lcPerf().isDebugEnabled())
        return std::forward<Body>(body)();
    QElapsedTimer timer;
    timer.start();
    struct End
    {
        const char *name;
        QElapsedTimer &timer;
        ~End() { qCDebug(lcPerf, "%s: %.3f ms", name, double(timer.nsecsElapsed()) / 1e6); }
    } end { name, timer };
    return std::forward<Body>(body)();
}

} // namespace PerfSignpost

} // namespace halvery
