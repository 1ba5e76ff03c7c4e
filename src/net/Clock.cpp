/*
 * Provides the process clock on Qt timers and a virtual one on an ordered queue. Both share a flag
 * with the returned TimerHandle: cancelling clears it, and the timer or queue entry stays until
 * due but then does nothing.
 */
#include "net/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

namespace halvery {

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

double SystemClock::nowMs() const
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

qint64 SystemClock::monotonicMs() const
{
    // Starts at the first call, so only differences between readings mean something.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

TimerHandle SystemClock::schedule(qint64 delayMs, std::function<void()> fn)
{
    auto alive = std::make_shared<bool>(true);
    QTimer::singleShot(
        std::chrono::milliseconds(std::max<qint64>(0, delayMs)), Qt::PreciseTimer, [alive, fn = std::move(fn)] {
            // The flag is cleared before the call, so the handle already reads inactive inside fn.
            if (*alive) {
                *alive = false;
                fn();
            }
        });
    return TimerHandle(alive);
}

TimerHandle VirtualClock::schedule(qint64 delayMs, std::function<void()> fn)
{
    auto alive = std::make_shared<bool>(true);
    // The sequence number breaks ties between equal due times and keeps the keys unique.
    m_queue.emplace(std::make_pair(m_now + std::max<qint64>(0, delayMs), m_sequence++), Entry { alive, std::move(fn) });
    return TimerHandle(alive);
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 target = m_now + std::max<qint64>(0, ms);
    QCoreApplication::processEvents();
    // With timers at 30 and 70, advance(100) steps the time to 30, 70, then 100; one added at 30
    // for 50 more runs at 80.
    while (!m_queue.empty() && m_queue.begin()->first.first <= target) {
        // Taken out first, since the callback may change the queue.
        auto node = m_queue.extract(m_queue.begin());
        m_now = std::max(m_now, node.key().first);
        Entry &entry = node.mapped();
        if (*entry.alive) {
            *entry.alive = false;
            entry.fn();
            QCoreApplication::processEvents();
        }
    }
    m_now = target;
}

int VirtualClock::pendingCount() const
{
    int n = 0;
    for (const auto &[key, entry] : m_queue)
        n += *entry.alive ? 1 : 0;
    return n;
}

qint64 VirtualClock::nextDueIn() const
{
    for (const auto &[key, entry] : m_queue) {
        if (*entry.alive)
            return key.first - m_now;
    }
    return -1;
}

} // namespace halvery
