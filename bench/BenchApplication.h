#pragma once

// The widget application the view benchmarks paint in, offscreen, made on
// first use. With `timesEvents` set it times every event the GUI thread
// handles from its loop (not those sent from inside another, which count in
// the outer one): the longest single task, named by receiver class and event
// type, and, for a benchmark that splits its stall by event, each event handed
// to `onEvent`.

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace halvery::bench {

class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    // One event handled from the loop: receiver class, event type, wall and
    // thread CPU milliseconds, and the part of the wall time the thread was
    // ready but waited for a core (on a loaded machine a long wall time is
    // mostly that; wall less that wait is the time the event itself held the
    // thread, running or blocked).
    struct Event
    {
        const char *receiverClass;
        QEvent::Type type;
        double wallMs;
        double cpuMs;
        double coreWaitMs;
        [[nodiscard]] double heldMs() const { return std::max(0.0, wallMs - coreWaitMs); }
    };
    std::function<void(const Event &)> onEvent;
    bool timesEvents = false;

    double longestTaskMs = 0;
    QString longestTask;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!timesEvents || m_depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        // Read before the event: a deferred delete ends its receiver.
        const char *receiverClass = receiver->metaObject()->className();
        const QEvent::Type type = event->type();
        ++m_depth;
        const bool observed = bool(onEvent);
        const double cpu = observed ? cpuMs() : 0;
        const double coreWait = observed ? coreWaitMs() : 0;
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (ms > longestTaskMs) {
            longestTaskMs = ms;
            longestTask = QString::fromLatin1(receiverClass) + QLatin1Char('/') + QString::number(int(type));
        }
        if (observed && onEvent)
            onEvent(Event { receiverClass, type, ms, cpuMs() - cpu, coreWaitMs() - coreWait });
        return result;
    }

    static double cpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    // Milliseconds the GUI thread has waited for a core since it started
    // (the scheduler's run-queue delay; 0 where the kernel does not keep it).
    double coreWaitMs()
    {
        if (m_schedstat < 0)
            m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        char text[128] = {};
        if (m_schedstat < 0 || ::pread(m_schedstat, text, sizeof text - 1, 0) <= 0)
            return 0;
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return 0;
        return double(waiting) / 1e6;
    }

private:
    int m_depth = 0;
    int m_schedstat = -1;
};

inline TimedApplication &offscreenApplication()
{
    static TimedApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char *argv[] = { name, nullptr };
        return new TimedApplication(argc, argv);
    }();
    return *app;
}

} // namespace halvery::bench
