#include "store/diagnostics/StallWatchdog.h"

#include "store/diagnostics/MainThreadBacktrace.h"
#include "store/diagnostics/PerfContext.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <chrono>
#include <cstring>

#include <pthread.h>

namespace halvery {

StallWatchdog::StallWatchdog(qint64 thresholdMs, PerfContext *context, std::function<void(const Stall &)> onStall)
    : m_onStall(std::move(onStall))
    , m_context(context)
    , m_backtrace(std::make_unique<MainThreadBacktrace>())
    , m_rule(StallRule::withThresholdMs(thresholdMs))
{
}

StallWatchdog::~StallWatchdog()
{
    QObject::disconnect(m_awake);
    QObject::disconnect(m_aboutToBlock);
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Out of a timed wait, a wait for the GUI thread and a wait for a stall's end.
    m_stopped.notify_all();
    m_wake.release();
    m_ended.release();
    m_thread.join();
}

void StallWatchdog::start()
{
    if (m_thread.joinable())
        return;
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
        m_awake = QObject::connect(
            dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [this] { markBusy(); }, Qt::DirectConnection);
        m_aboutToBlock = QObject::connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] { markIdle(); },
            Qt::DirectConnection);
    }
    m_thread = std::thread([this] {
        char name[16] = {};
        std::strncpy(name, kThreadName, sizeof name - 1);
        pthread_setname_np(pthread_self(), name);
        watch();
    });
    markBusy();
}

void StallWatchdog::markBusy()
{
    const quint64 now = perfUptimeNs();
    std::optional<StallRule::End> uncaptured;
    bool wake = false;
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
        ++m_generation;
        if (m_isWatchdogSleeping) {
            m_isWatchdogSleeping = false;
            wake = true;
        }
    }
    if (wake) {
        m_watcherWakes.fetch_add(1, std::memory_order_relaxed);
        m_wake.release();
    }
    if (uncaptured)
        report(*uncaptured);
}

void StallWatchdog::markIdle()
{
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
    while (true) {
        quint64 start = 0;
        qint64 generation = 0;
        quint64 threshold = 0;
        {
            std::unique_lock lock(m_mutex);
            if (m_stopping)
                return;
            if (!m_rule.busySince) {
                if (m_generation != m_lookedAtGeneration) {
                    // Turns since the last look: look again a threshold on. A
                    // stretch that begins meanwhile is seen by then, before
                    // it could have lasted the threshold.
                    m_lookedAtGeneration = m_generation;
                    const auto wait = std::chrono::nanoseconds(m_rule.threshold);
                    if (m_stopped.wait_for(lock, wait, [this] { return m_stopping; }))
                        return;
                    continue;
                }
                m_isWatchdogSleeping = true;
                lock.unlock();
                m_wake.acquire();
                continue;
            }
            start = *m_rule.busySince;
            generation = m_generation;
            threshold = m_rule.threshold;
        }
        const quint64 now = perfUptimeNs();
        if (now < start + threshold) {
            // Woken early only to stop (a quit does not wait out the threshold).
            std::unique_lock lock(m_mutex);
            if (m_stopped.wait_for(lock, std::chrono::nanoseconds(start + threshold - now), [this] { return m_stopping; }))
                return;
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            const quint64 at = perfUptimeNs();
            if (m_stopping || generation != m_generation || !m_rule.busySince || m_rule.isCaptured
                || at < *m_rule.busySince || at - *m_rule.busySince < m_rule.threshold)
                continue;
            m_rule.isCaptured = true;
        }
        const int count = m_backtrace->readAddresses();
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
