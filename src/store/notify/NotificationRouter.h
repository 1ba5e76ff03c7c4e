#pragma once

// Where a tapped waiting-session or routine notification goes. The app
// controller installs the handlers (which server entry a tap names, opening
// a session or a routine, whether a session is on screen); a tap that
// arrives before its handler exists, or whose server cannot be resolved
// yet, is held and delivered by the next flush. Main thread only.

#include "store/app/RoutineKey.h"
#include "store/session/SessionKey.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace halvery {

class NotificationRouter
{
public:
    // The process's router.
    static NotificationRouter &shared();

    std::function<std::optional<QString>()> firstEntryID;
    std::function<std::optional<QString>(const QString &serverID)> serverEntryID;
    std::function<void(const SessionKey &)> openSession;
    std::function<void(const RoutineKey &)> openRoutine;
    std::function<bool(const SessionKey &)> isSessionOnScreen;

    struct SessionTap
    {
        std::optional<QString> entryID;
        std::optional<QString> serverID;
        QString sessionID;
    };
    struct RoutineTap
    {
        std::optional<QString> entryID;
        QString routineID;
    };

    // A tap on a session's notification: its own entry, else the entry of
    // its server id, else the first entry.
    void tapSession(const SessionTap &tap);
    void tapRoutine(const RoutineTap &tap);
    void flushPendingSession();
    void flushPendingRoutine();
    [[nodiscard]] bool hasPendingSession() const { return m_pendingSession.has_value(); }
    [[nodiscard]] bool hasPendingRoutine() const { return m_pendingRoutine.has_value(); }

    // Drops the handlers and anything held (tests).
    void reset();

private:
    [[nodiscard]] std::optional<QString> resolve(
        const std::optional<QString> &entryID, const std::optional<QString> &serverID) const;

    std::optional<SessionTap> m_pendingSession;
    std::optional<RoutineTap> m_pendingRoutine;
};

} // namespace halvery
