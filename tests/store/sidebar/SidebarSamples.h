/*
 * Builds session and routine values for tests from a few arguments. live() makes the idle base
 * session; the other session builders call it and overwrite only what sets their state apart, so a
 * change there reaches them all. ids() reduces a result to its ids for comparison.
 */
#pragma once

// Small builders for sidebar tests: sessions and routines with only the
// fields the sidebar reads.

#include "wire/server/RoutineInfo.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QStringList>

namespace halvery::test::sidebar {

// 24 × 60 × 60 × 1000 milliseconds.
inline constexpr double kDayMs = 86'400'000;

// An empty title becomes "Title " plus the id, so live("a", "/x") is called "Title a".
inline SessionInfo live(const QString &id, const QString &cwd, double createdAt = 0, const QString &title = {})
{
    SessionInfo s;
    s.id = id;
    s.cwd = cwd;
    s.title = title.isEmpty() ? QStringLiteral("Title ") + id : title;
    s.status = SessionStatus::idle;
    s.createdAt = createdAt;
    s.updatedAt = createdAt;
    return s;
}

// The status stays idle and createdAt stays 0; only finishedAt and updatedAt carry the given time.
inline SessionInfo finished(const QString &id, const QString &cwd, double finishedAt)
{
    SessionInfo s = live(id, cwd);
    s.finishedAt = finishedAt;
    s.updatedAt = finishedAt;
    return s;
}

inline SessionInfo ended(const QString &id, const QString &cwd, double updatedAt = 0)
{
    SessionInfo s = live(id, cwd);
    s.status = SessionStatus::ended;
    s.updatedAt = updatedAt;
    return s;
}

// updatedAt does not follow archivedAt: left out, it is 0.
inline SessionInfo archived(const QString &id, const QString &cwd, double archivedAt, double updatedAt = 0)
{
    SessionInfo s = live(id, cwd);
    s.archivedAt = archivedAt;
    s.updatedAt = updatedAt;
    return s;
}

// The routine id fills both fields of the RoutineSession.
inline SessionInfo run(const QString &id, const QString &routineID, const QString &cwd, double createdAt)
{
    SessionInfo s = live(id, cwd, createdAt);
    s.routine = RoutineSession { routineID, routineID };
    return s;
}

inline RoutineInfo routine(const QString &id, const QString &name, const QString &folder, bool error = false)
{
    RoutineInfo r;
    r.id = id;
    r.name = name;
    r.folder = folder;
    if (error)
        r.error = QStringLiteral("broken");
    return r;
}

// Keeps the order of the list, so a comparison checks sorting too.
template <typename List> QStringList ids(const List &sessions)
{
    QStringList out;
    for (const auto &s : sessions)
        out.append(s.id);
    return out;
}

} // namespace halvery::test::sidebar
