#include "store/notify/NotificationRouter.h"

namespace halvery {

NotificationRouter &NotificationRouter::shared()
{
    static NotificationRouter router;
    return router;
}

std::optional<QString> NotificationRouter::resolve(
    const std::optional<QString> &entryID, const std::optional<QString> &serverID) const
{
    if (entryID)
        return entryID;
    if (serverID && serverEntryID) {
        if (std::optional<QString> entry = serverEntryID(*serverID))
            return entry;
    }
    return firstEntryID ? firstEntryID() : std::nullopt;
}

void NotificationRouter::tapSession(const SessionTap &tap)
{
    m_pendingSession = tap;
    flushPendingSession();
}

void NotificationRouter::tapRoutine(const RoutineTap &tap)
{
    m_pendingRoutine = tap;
    flushPendingRoutine();
}

void NotificationRouter::flushPendingSession()
{
    if (!m_pendingSession || !openSession)
        return;
    const std::optional<QString> entry = resolve(m_pendingSession->entryID, m_pendingSession->serverID);
    if (!entry)
        return;
    const SessionKey key { *entry, m_pendingSession->sessionID };
    m_pendingSession.reset();
    openSession(key);
}

void NotificationRouter::flushPendingRoutine()
{
    if (!m_pendingRoutine || !openRoutine)
        return;
    const std::optional<QString> entry = resolve(m_pendingRoutine->entryID, std::nullopt);
    if (!entry)
        return;
    const RoutineKey key { *entry, m_pendingRoutine->routineID };
    m_pendingRoutine.reset();
    openRoutine(key);
}

void NotificationRouter::reset()
{
    *this = NotificationRouter();
}

} // namespace halvery
