#pragma once

// Named intervals of performance work ("markdown render", "syntax highlight",
// ...) on the "io.corbelt.quorvane.perf" log category. They cost one category
// check and one relaxed atomic load when neither the category nor an
// observer records them.

#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>

#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcPerf)

namespace halvery {

namespace PerfSignpost {

// Receives every finished interval: its static name and its length in
// nanoseconds; a single event comes with -1.
using Observer = void (*)(const char *name, qint64 nanoseconds);
void setObserver(Observer observer);
[[nodiscard]] bool isRecording();
void record(const char *name, qint64 nanoseconds);
// One event of a fixed name ("select session").
void event(const char *name);

template<typename Body>
decltype(auto) measure(const char *name, Body &&body)
{
    if (!isRecording())
        return std::forward<Body>(body)();
    struct End
    {
        const char *name;
        QElapsedTimer timer;
        ~End() { record(name, timer.nsecsElapsed()); }
    } end { name, {} };
    end.timer.start();
    return std::forward<Body>(body)();
}

} // namespace PerfSignpost

} // namespace halvery
