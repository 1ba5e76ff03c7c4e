#include "store/diagnostics/StallWatchdog.h"

#include "store/diagnostics/MainThreadBacktrace.h"
#include "store/diagnostics/PerfContext.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace halvery {

// Sees every event the application delivers on the GUI thread; the first
// one after the loop went idle opens a stretch.
class StallWatchdog::TurnMarker : public QObject
{
public:
    explicit TurnMarker(StallWatchdog &watchdog)
        : m_watchdog(watchdog)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        if (!m_watchdog.m_turnOpen)
            m_watchdog.markBusy();
        return false;
    }

private:
    StallWatchdog &m_watchdog;
};

StallWatchdog::StallWatchdog(qint64 thresholdMs, PerfContext *context, std::function<void(const Stall &)> onStall)
    : m_onStall(std::move(onStall))
    , m_context(context)
    , m_backtrace(std::make_unique<MainThreadBacktrace>())
    , m_rule(StallRule::withThresholdMs(thresholdMs))
    , m_timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK))
    , m_stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

StallWatchdog::~StallWatchdog()
{
    QObject::disconnect(m_awake);
    QObject::disconnect(m_aboutToBlock);
    m_turnMarker.reset(); // leaves the application's filters by itself
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        // Out of its wait for the timer and out of a wait for a stall's end.
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
        m_ended.release();
        m_thread.join();
    }
    if (m_timer >= 0)
        ::close(m_timer);
    if (m_stop >= 0)
        ::close(m_stop);
}

void StallWatchdog::start()
{
    if (m_thread.joinable() || m_awake || m_turnMarker)
        return;
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
        m_awake = QObject::connect(
            dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [this] { markBusy(); }, Qt::DirectConnection);
        m_aboutToBlock = QObject::connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] { markIdle(); },
            Qt::DirectConnection);
    }
    if (QCoreApplication *app = QCoreApplication::instance(); app && app->thread() == QThread::currentThread()) {
        m_turnMarker = std::make_unique<TurnMarker>(*this);
        app->installEventFilter(m_turnMarker.get());
    }
    if (m_timer < 0 || m_stop < 0) {
        // No watcher: stalls are still reported when they end, unsampled.
        markBusy();
        return;
    }
    m_thread = std::thread([this] {
        char name[16] = {};
        std::memcpy(name, kThreadName, sizeof name - 1); // the system keeps 15 bytes
        pthread_setname_np(pthread_self(), name);
        watch();
    });
    markBusy();
}

void StallWatchdog::markBusy()
{
    const quint64 now = perfUptimeNs();
    m_turnOpen = true;
    std::optional<StallRule::End> uncaptured;
    {
        std::lock_guard lock(m_mutex);
        if (const std::optional<StallRule::End> end = m_rule.idle(now)) {
            if (end->wasCaptured) {
                m_capturedStallMs = end->milliseconds;
                if (m_isWatchdogWaitingForEnd) {
                    m_isWatchdogWaitingForEnd = false;
                    m_ended.release();
                }
            } else {
                uncaptured = end;
            }
        }
        m_rule.busy(now);
        // The watcher's timer runs out a threshold after this turn began,
        // unless a later turn moves it on first. Moved on at most every
        // eighth of a threshold (quick turns set it once, not each time): a
        // timer that runs out up to that much early finds the turn younger
        // than the threshold, and the watcher sets it for the turn. Set
        // under the lock, so the watcher never reads a turn whose timer is
        // not set.
        const quint64 due = now + m_rule.threshold;
        if (!m_stopping && m_armedDue + m_rule.threshold / 8 < due)
            armLocked(due);
    }
    if (uncaptured)
        report(*uncaptured);
}

bool StallWatchdog::isStretchSampled()
{
    std::lock_guard lock(m_mutex);
    return m_rule.busySince && m_sampledStretch == m_rule.busySince;
}

void StallWatchdog::armLocked(quint64 due)
{
    if (m_timer < 0)
        return;
    itimerspec at {};
    at.it_value.tv_sec = time_t(due / 1'000'000'000u);
    at.it_value.tv_nsec = long(due % 1'000'000'000u);
    if (timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &at, nullptr) == 0)
        m_armedDue = due;
}

void StallWatchdog::markIdle()
{
    m_turnOpen = false;
    std::optional<StallRule::End> uncaptured;
    {
        std::lock_guard lock(m_mutex);
        const std::optional<StallRule::End> end = m_rule.idle(perfUptimeNs());
        if (end && end->wasCaptured) {
            m_capturedStallMs = end->milliseconds;
            if (m_isWatchdogWaitingForEnd) {
                m_isWatchdogWaitingForEnd = false;
                m_ended.release();
            }
        } else if (end) {
            uncaptured = end;
        }
    }
    if (uncaptured)
        report(*uncaptured);
}

void StallWatchdog::report(const StallRule::End &end)
{
    Stall stall;
    stall.startedAt = end.startedAt;
    stall.milliseconds = end.milliseconds;
    if (m_context) {
        PerfContext::Capture captured = m_context->capture(end.startedAt);
        stall.context = captured.snapshot;
        stall.actions = std::move(captured.actions);
    }
    if (m_onStall)
        m_onStall(stall);
}

void StallWatchdog::watch()
{
    pollfd waits[2] = { { m_timer, POLLIN, 0 }, { m_stop, POLLIN, 0 } };
    while (true) {
        waits[0].revents = waits[1].revents = 0;
        if (::poll(waits, 2, -1) < 0 && errno != EINTR)
            return;
        m_watcherWakes.fetch_add(1, std::memory_order_relaxed);
        // Takes the expiry (nothing when a turn has set the timer again
        // since it ran out).
        quint64 expiries = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_timer, &expiries, sizeof expiries);
        quint64 start = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            const quint64 at = perfUptimeNs();
            // Idle since the last turn, or already sampled: nothing to do.
            if (!m_rule.busySince || m_rule.isCaptured)
                continue;
            // A turn younger than the threshold: the timer ran out for an
            // earlier one. Set for this one, unless it is already.
            if (at < *m_rule.busySince + m_rule.threshold) {
                if (m_armedDue < *m_rule.busySince + m_rule.threshold)
                    armLocked(*m_rule.busySince + m_rule.threshold);
                continue;
            }
            m_rule.isCaptured = true;
            start = *m_rule.busySince;
        }
        const int count = m_backtrace->readAddresses();
        {
            std::lock_guard lock(m_mutex);
            m_sampledStretch = start;
        }
        Stall stall;
        stall.startedAt = start;
        if (count >= 1)
            stall.stack = m_backtrace->frames(count);
        if (m_context) {
            PerfContext::Capture captured = m_context->capture(start);
            stall.context = captured.snapshot;
            stall.actions = std::move(captured.actions);
        }
        {
            std::unique_lock lock(m_mutex);
            if (!m_capturedStallMs && !m_stopping) {
                m_isWatchdogWaitingForEnd = true;
                lock.unlock();
                m_ended.acquire();
                lock.lock();
            }
            if (m_stopping)
                return;
            stall.milliseconds = m_capturedStallMs.value_or(0);
            m_capturedStallMs.reset();
        }
        if (m_onStall)
            m_onStall(stall);
    }
}

} // namespace halvery
