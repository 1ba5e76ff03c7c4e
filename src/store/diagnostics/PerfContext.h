#pragma once

// The recent actions of the app (live messages in and out, user actions),
// each with the monotonic time it happened at, in a ring of fixed capacity.
// The performance log attaches them to its entries. Callable from any thread.

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>

namespace halvery {

class PerfContext
{
public:
    struct Action
    {
        QString name;
        quint64 atNs = 0; // monotonic time in nanoseconds
        bool operator==(const Action &) const = default;
    };

    static constexpr qsizetype kDefaultCapacity = 64;

    explicit PerfContext(qsizetype capacity = kDefaultCapacity);

    // Appends one action, dropping the oldest beyond the capacity.
    void record(const QString &name, quint64 atNs);
    // The kept actions, oldest first.
    [[nodiscard]] QList<Action> recent() const;
    [[nodiscard]] qsizetype capacity() const { return m_capacity; }

private:
    mutable QMutex m_mutex;
    qsizetype m_capacity;
    QList<Action> m_ring; // grows to m_capacity, then m_next wraps
    qsizetype m_next = 0;
};

} // namespace halvery
