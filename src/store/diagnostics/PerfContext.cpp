/*
 * Keeps recent actions in a ring and the latest snapshot beside it, both under one mutex.
 * Recording fills the list up to its capacity, then overwrites in place; readers get copies, put
 * back in time order of recording.
 */
#include "store/diagnostics/PerfContext.h"

#include "net/Clock.h"

#include <QtCore/QMutexLocker>

#include <time.h>

namespace halvery {

quint64 perfUptimeNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1'000'000'000u + quint64(now.tv_nsec);
}

quint64 perfUptimeNs(const Clock &clock)
{
    if (&clock == &Clock::system())
        return perfUptimeNs();
    // Clamped before the cast, as a negative value would wrap to a huge unsigned one.
    return quint64(qMax<qint64>(0, clock.monotonicMs())) * 1'000'000u;
}

PerfContext::PerfContext(qsizetype capacity)
    : m_capacity(qMax<qsizetype>(1, capacity))
{
    m_ring.reserve(m_capacity);
}

void PerfContext::record(const QString &name, quint64 atNs)
{
    QMutexLocker lock(&m_mutex);
    if (m_ring.size() < m_capacity) {
        m_ring.append({ name, atNs });
        return;
    }
    // Once full, m_next is the oldest slot: with capacity 3, D replaces A and reading from slot 1
    // gives B, C, D.
    m_ring[m_next] = { name, atNs };
    m_next = (m_next + 1) % m_capacity;
}

// The caller must hold m_mutex, which is not recursive.
QList<PerfContext::Action> PerfContext::recentLocked() const
{
    if (m_ring.size() < m_capacity)
        return m_ring;
    QList<Action> out;
    out.reserve(m_capacity);
    for (qsizetype i = 0; i < m_capacity; ++i)
        out.append(m_ring.at((m_next + i) % m_capacity));
    return out;
}

QList<PerfContext::Action> PerfContext::recent() const
{
    QMutexLocker lock(&m_mutex);
    return recentLocked();
}

void PerfContext::setSnapshot(const PerfContextSnapshot &snapshot)
{
    QMutexLocker lock(&m_mutex);
    m_snapshot = snapshot;
}

PerfContextSnapshot PerfContext::snapshot() const
{
    QMutexLocker lock(&m_mutex);
    return m_snapshot;
}

PerfContext::Capture PerfContext::capture(quint64 atNs) const
{
    QMutexLocker lock(&m_mutex);
    Capture out;
    out.snapshot = m_snapshot;
    const QList<Action> actions = recentLocked();
    out.actions.reserve(actions.size());
    for (const Action &a : actions)
        out.actions.append({ a.name, atNs > a.atNs ? qint64((atNs - a.atNs) / 1'000'000u) : 0 });
    return out;
}

} // namespace halvery
