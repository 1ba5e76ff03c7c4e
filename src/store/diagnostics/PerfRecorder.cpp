/*
 * Builds the recording parts, connects their callbacks to the log and turns stalls and bursts into
 * entries. The constructor only wires; begin() sets things going. The callbacks hold plain
 * pointers to the log and the clock, so both must outlive the parts that call them. g_monitor,
 * guarded by its mutex, is how wire activity from any thread reaches the frame monitor.
 */
#include "store/diagnostics/PerfRecorder.h"

#include "net/Clock.h"
#include "store/diagnostics/MetricKitReceiver.h"
#include "store/diagnostics/PerfContext.h"
#include "store/diagnostics/PerfLog.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/Preferences.h"

#include <mutex>

namespace halvery {

namespace {

std::mutex g_monitorMutex;
FrameDropMonitor *g_monitor = nullptr; // under g_monitorMutex
PerfRecorder *g_shared = nullptr; // GUI thread

std::optional<qint64> controlPort()
{
    const QVariant value = AppPreferences::shared()->defaultsPtr()->value(QStringLiteral("controlPort"));
    bool ok = false;
    const qint64 port = value.toLongLong(&ok);
    // An unset or non-numeric preference gives no port, and so the plain file name.
    return ok ? std::optional<qint64>(port) : std::nullopt;
}

} // namespace

const std::shared_ptr<PerfContext> &PerfRecorder::context()
{
    static const std::shared_ptr<PerfContext> shared = std::make_shared<PerfContext>(PerfContext::kSharedCapacity);
    return shared;
}

void PerfRecorder::noteWireActivity()
{
    // Held during the call as well: the destructor clears g_monitor under the same mutex, so the
    // monitor cannot be destroyed while it is in use here.
    std::lock_guard lock(g_monitorMutex);
    if (g_monitor)
        g_monitor->noteActivity(QStringLiteral("wire"));
}

PerfRecorder *PerfRecorder::shared()
{
    return g_shared;
}

PerfRecorder *PerfRecorder::start(PerfContextTracker::Sources sources, QObject *parent)
{
    if (g_shared || qEnvironmentVariableIsSet(kTestHostVariable))
        return nullptr;
    // Worked out once per process: a later change of the port preference does not move the log.
    static const QString path = PerfLog::defaultPath(controlPort());
    auto *recorder = new PerfRecorder(std::move(sources), std::make_unique<PerfLog>(path, PerfLog::kDefaultMaxBytes),
        Options {}, Clock::system(), parent);
    // Set before begin(), so shared() already answers while the first snapshot is read.
    g_shared = recorder;
    recorder->begin();
    return recorder;
}

PerfRecorder::PerfRecorder(PerfContextTracker::Sources sources, std::unique_ptr<PerfLog> log, Options options,
    Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_log(std::move(log))
{
    PerfLog *logPtr = m_log.get();
    Clock *clockPtr = &m_clock;
    m_watchdog = std::make_unique<StallWatchdog>(
        options.stallThresholdMs, context().get(), [logPtr, clockPtr](const StallWatchdog::Stall &stall) {
            logPtr->append(stallEntry(stall, perfUptimeNs(*clockPtr), clockPtr->nowMs()));
        });
    m_frameMonitor = std::make_unique<FrameDropMonitor>(
        [logPtr, clockPtr](const FrameBurstDetector::Burst &burst) {
            logPtr->append(burstEntry(burst, *context(), perfUptimeNs(*clockPtr), clockPtr->nowMs()));
        },
        std::move(options.frameHooks), m_clock);
    // The tracker's callback keeps this pointer, so the monitor is made before the tracker. The
    // member order matters as well: m_tracker is declared after m_frameMonitor and is therefore
    // destroyed before it.
    FrameDropMonitor *monitor = m_frameMonitor.get();
    m_tracker = std::make_unique<PerfContextTracker>(
        std::move(sources), *context(), [monitor] { monitor->noteActivity(QStringLiteral("selection or pane")); },
        m_clock);
    m_metricKit = std::make_unique<MetricKitReceiver>(*m_log, [](const PerfEntry &) { });
}

PerfRecorder::~PerfRecorder()
{
    {
        std::lock_guard lock(g_monitorMutex);
        // Clears the pointer only if it is this recorder's own; a recorder built directly must not
        // unhook another one's monitor.
        if (g_monitor == m_frameMonitor.get())
            g_monitor = nullptr;
    }
    if (g_shared == this)
        g_shared = nullptr;
    // The watcher thread goes before the log it writes to.
    m_watchdog.reset();
    m_log->flush();
}

void PerfRecorder::begin()
{
    m_tracker->start();
    m_watchdog->start();
    // Needs a running event loop. With `this` as context object, Qt drops the call if the recorder
    // is destroyed before it is delivered.
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                std::lock_guard lock(g_monitorMutex);
                g_monitor = m_frameMonitor.get();
            }
            m_frameMonitor->start();
            // No system source of hang or CPU diagnostics exists here: the
            // receiver subscribes to nothing.
        },
        Qt::QueuedConnection);
}

double PerfRecorder::backdate(quint64 startedAt, quint64 nowNs, double nowMs)
{
    // The unsigned difference below would wrap for a start later than now, so such a start counts
    // as now.
    if (startedAt >= nowNs)
        return nowMs;
    // A start at 2,000,000,000 ns seen at 2,250,000,000 ns lies 250 ms back: a wall clock of
    // 10,000 ms gives 9,750.
    return nowMs - double(nowNs - startedAt) / 1e6;
}

PerfEntry PerfRecorder::stallEntry(const StallWatchdog::Stall &stall, quint64 nowNs, double nowMs)
{
    PerfEntry e = PerfEntry::make(PerfEntry::Kind::stall, backdate(stall.startedAt, nowNs, nowMs));
    e.ms = stall.milliseconds;
    // An empty stack leaves the field unset instead of writing an empty list.
    if (!stall.stack.isEmpty())
        e.stack = stall.stack;
    e.context = stall.context;
    e.actions = stall.actions;
    return e;
}

PerfEntry PerfRecorder::burstEntry(
    const FrameBurstDetector::Burst &burst, const PerfContext &context, quint64 nowNs, double nowMs)
{
    // A stall brings its context and actions along; a burst does not, so they are captured here,
    // relative to the burst's start.
    const PerfContext::Capture captured = context.capture(burst.startedAt);
    PerfEntry e = PerfEntry::make(PerfEntry::Kind::frames, backdate(burst.startedAt, nowNs, nowMs));
    // The longest single gap, not the length of the whole burst.
    e.ms = burst.longestGapMilliseconds;
    e.missedFrames = burst.missedFrames;
    e.context = captured.snapshot;
    e.actions = captured.actions;
    return e;
}

} // namespace halvery
