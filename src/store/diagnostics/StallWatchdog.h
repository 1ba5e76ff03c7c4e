#pragma once

// Notices when the GUI thread spends too long in one stretch of work
// without getting back to its event loop, and reports each such stall with
// its whole length, a sample of the GUI thread's stack taken while it was
// still stuck, and the performance context.
//
// The idle side is the GUI thread's event dispatcher about to wait
// (aboutToBlock); the busy side is its waking up (awake) and, as the glib
// dispatcher wakes without saying so inside a running loop (it says awake
// only for a processEvents that does not wait), the first event the
// application delivers after an idle side: an application-wide event filter
// that, once a turn has begun, only reads a flag. A watcher thread
// ("quorvane stall watchdog") sleeps on a timer that each busy turn sets to
// a threshold after its start, samples the stack when it runs out while that
// turn still goes on, then waits for the stretch to end. The watcher wakes
// for nothing else: turns that come closer together than the threshold (an
// animation's frames) keep moving the timer on, and the app at rest wakes
// it once, a threshold after its last turn. A stretch that ends before the watcher sampled it is reported
// by the GUI thread itself, with an empty stack.
// `onStall` runs on the watcher thread for sampled stalls and on the GUI
// thread otherwise.

#include "store/diagnostics/PerfEntry.h"
#include "store/diagnostics/StallRule.h"

#include <QtCore/QMetaObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>

namespace halvery {

class MainThreadBacktrace;
class PerfContext;

class StallWatchdog
{
public:
    static constexpr qint64 kDefaultThresholdMs = 250;
    // The watcher thread's full name; the system keeps its first 15 bytes.
    static constexpr const char *kThreadName = "quorvane stall watchdog";

    struct Stall
    {
        quint64 startedAt = 0; // monotonic ns
        qint64 milliseconds = 0;
        QList<PerfFrame> stack; // innermost first; empty without a sample
        std::optional<PerfContextSnapshot> context;
        QList<PerfAction> actions;
    };

    StallWatchdog(qint64 thresholdMs, PerfContext *context, std::function<void(const Stall &)> onStall);
    // Stops the watcher at once, also from the middle of a timed wait.
    ~StallWatchdog();
    StallWatchdog(const StallWatchdog &) = delete;
    StallWatchdog &operator=(const StallWatchdog &) = delete;

    // Follows the GUI thread's event dispatcher and starts the watcher; on
    // the GUI thread, once.
    void start();

    // The two sides, as the dispatcher calls them (GUI thread).
    void markBusy();
    void markIdle();

    // How often the watcher woke (a timer that ran out, or a stop).
    [[nodiscard]] quint64 watcherWakes() const { return m_watcherWakes.load(std::memory_order_relaxed); }
    // Whether the watcher has read the GUI thread's stack in the stretch now
    // open (none open: false). Any thread.
    [[nodiscard]] bool isStretchSampled();

private:
    void watch();
    void report(const StallRule::End &end);
    // Sets the watcher's timer to run out at `due` (monotonic ns); under
    // the lock.
    void armLocked(quint64 due);

    class TurnMarker;

    std::function<void(const Stall &)> m_onStall;
    PerfContext *m_context;
    std::unique_ptr<MainThreadBacktrace> m_backtrace;

    std::mutex m_mutex;
    StallRule m_rule;
    std::atomic<quint64> m_watcherWakes { 0 };
    bool m_isWatchdogWaitingForEnd = false;
    std::optional<qint64> m_capturedStallMs;
    // The start of the last stretch whose stack the watcher has read.
    std::optional<quint64> m_sampledStretch;
    bool m_stopping = false;

    // The watcher's timer (a threshold after the current turn's start, on
    // the monotonic clock) and the descriptor that ends its wait at a stop;
    // -1 where the system gave none (then the GUI thread alone reports).
    int m_timer = -1;
    int m_stop = -1;
    quint64 m_armedDue = 0; // when the timer runs out, as last set
    std::counting_semaphore<> m_ended { 0 };
    std::thread m_thread;
    QMetaObject::Connection m_awake;
    QMetaObject::Connection m_aboutToBlock;
    std::unique_ptr<TurnMarker> m_turnMarker;
    // A stretch is open (GUI thread only: the event filter's quick test).
    bool m_turnOpen = false;
};

} // namespace halvery
