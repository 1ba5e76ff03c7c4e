#pragma once

// What a performance entry says about the moment it happened: the latest
// snapshot of what the current window showed and a ring of the most recent
// named actions (live messages in and out, selection and pane changes), each
// with the monotonic time it happened at. Callable from any thread; every
// operation holds one short lock, so a capture always sees a snapshot and a
// ring that belong together.

#include "store/diagnostics/PerfEntry.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <utility>

namespace halvery {

class Clock;

// Monotonic time in nanoseconds as the performance code reads it: the
// kernel's monotonic clock for the system clock, the clock's own monotonic
// milliseconds for any other (virtual time in tests).
[[nodiscard]] quint64 perfUptimeNs(const Clock &clock);
[[nodiscard]] quint64 perfUptimeNs();

class PerfContext
{
public:
    struct Action
    {
        QString name;
        quint64 atNs = 0; // monotonic time in nanoseconds
        bool operator==(const Action &) const = default;
    };

    // What capture() answers: the snapshot and the actions relative to the
    // given time, oldest first.
    struct Capture
    {
        PerfContextSnapshot snapshot;
        QList<PerfAction> actions;
    };

    static constexpr qsizetype kDefaultCapacity = 64;
    // The process-wide context keeps this many.
    static constexpr qsizetype kSharedCapacity = 20;

    explicit PerfContext(qsizetype capacity = kDefaultCapacity);

    // Appends one action, dropping the oldest beyond the capacity.
    void record(const QString &name, quint64 atNs);
    // The kept actions, oldest first.
    [[nodiscard]] QList<Action> recent() const;
    [[nodiscard]] qsizetype capacity() const { return m_capacity; }

    void setSnapshot(const PerfContextSnapshot &snapshot);
    [[nodiscard]] PerfContextSnapshot snapshot() const;
    // The snapshot and every kept action with its distance before `atNs` in
    // whole milliseconds (0 for actions at or after it). Clears nothing.
    [[nodiscard]] Capture capture(quint64 atNs) const;

private:
    [[nodiscard]] QList<Action> recentLocked() const;

    mutable QMutex m_mutex;
    qsizetype m_capacity;
    QList<Action> m_ring; // grows to m_capacity, then m_next wraps
    qsizetype m_next = 0;
    PerfContextSnapshot m_snapshot;
};

} // namespace halvery
