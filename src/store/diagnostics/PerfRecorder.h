#pragma once

// Wires the performance recording together: the log (2 MiB, named by the
// "controlPort" preference), the stall watchdog (250 ms), the frame-drop
// monitor, the context tracker and the system-diagnostics receiver. Stalls
// and bursts become log entries with their context, their times back-dated
// from monotonic time. The app starts it once per process at start-up;
// under the test support's environment variable it starts nothing, while
// the shared context still records the live messages.

#include "store/diagnostics/FrameBurstDetector.h"
#include "store/diagnostics/FrameDropMonitor.h"
#include "store/diagnostics/PerfContextTracker.h"
#include "store/diagnostics/StallWatchdog.h"

#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace halvery {

class Clock;
class MetricKitReceiver;
class PerfContext;
class PerfLog;

struct PerfRecorderOptions
{
    qint64 stallThresholdMs = StallWatchdog::kDefaultThresholdMs;
    FrameDropMonitor::Hooks frameHooks;
};

class PerfRecorder : public QObject
{
    Q_OBJECT
public:
    // Set in the environment of every test process.
    static constexpr const char *kTestHostVariable = "HALVERY_TEST_HOST";

    using Options = PerfRecorderOptions;

    // The process's context: 20 actions, shared with every server's
    // recording message source. Never released.
    [[nodiscard]] static const std::shared_ptr<PerfContext> &context();
    // "wire" activity for the running frame monitor; nothing before the
    // recorder's begin has run. Any thread.
    static void noteWireActivity();
    // The running recorder; none until start() made one.
    [[nodiscard]] static PerfRecorder *shared();

    // Makes and begins the process's recorder once, writing to the default
    // log path; none under a test host or when one runs already.
    static PerfRecorder *start(PerfContextTracker::Sources sources, QObject *parent);

    PerfRecorder(PerfContextTracker::Sources sources, std::unique_ptr<PerfLog> log, Options options = {},
        Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~PerfRecorder() override;

    // Starts tracking and the watchdog now; frames and wire activity one
    // turn later.
    void begin();

    [[nodiscard]] PerfLog &log() const { return *m_log; }
    [[nodiscard]] PerfContextTracker &tracker() const { return *m_tracker; }
    [[nodiscard]] StallWatchdog &watchdog() const { return *m_watchdog; }
    [[nodiscard]] FrameDropMonitor &frameMonitor() const { return *m_frameMonitor; }
    [[nodiscard]] MetricKitReceiver &metricKit() const { return *m_metricKit; }

    // The entry of a stall and of a burst, their `at` back-dated from `nowNs`
    // (monotonic) and `nowMs` (wall clock).
    [[nodiscard]] static PerfEntry stallEntry(const StallWatchdog::Stall &stall, quint64 nowNs, double nowMs);
    [[nodiscard]] static PerfEntry burstEntry(
        const FrameBurstDetector::Burst &burst, const PerfContext &context, quint64 nowNs, double nowMs);
    [[nodiscard]] static double backdate(quint64 startedAt, quint64 nowNs, double nowMs);

private:
    Clock &m_clock;
    std::unique_ptr<PerfLog> m_log;
    std::unique_ptr<StallWatchdog> m_watchdog;
    std::unique_ptr<FrameDropMonitor> m_frameMonitor;
    std::unique_ptr<PerfContextTracker> m_tracker;
    std::unique_ptr<MetricKitReceiver> m_metricKit;
};

} // namespace halvery
