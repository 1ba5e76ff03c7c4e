#include "store/diagnostics/PerfContext.h"

#include <QtCore/QMutexLocker>

namespace halvery {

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
    m_ring[m_next] = { name, atNs };
    m_next = (m_next + 1) % m_capacity;
}

QList<PerfContext::Action> PerfContext::recent() const
{
    QMutexLocker lock(&m_mutex);
    if (m_ring.size() < m_capacity)
        return m_ring;
    QList<Action> out;
    out.reserve(m_capacity);
    for (qsizetype i = 0; i < m_capacity; ++i)
        out.append(m_ring.at((m_next + i) % m_capacity));
    return out;
}

} // namespace halvery
