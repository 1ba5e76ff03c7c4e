/*
 * Decides whether an arriving notification is shown and turns a click into a call to the session
 * or routine handler. Both need a server entry: the entry id if given, else the server id through
 * serverEntryID, else the first entry. A click that lacks an entry or its handler is stored, one
 * slot per kind, and tried again when that kind's handler is set. Assigning firstEntryID or
 * serverEntryID retries nothing by itself, so a held click still waits for the next handler
 * assignment.
 */
#include "store/notify/NotificationRouter.h"

namespace halvery {

namespace RelayPushUserInfo {

bool isAlreadyDelivered(
    const QString &identifier, const QVariantMap &userInfo, const QStringList &deliveredIdentifiers)
{
    if (deliveredIdentifiers.contains(identifier))
        return true;
    const std::optional<QString> named = WaitUserInfo::text(userInfo, WaitUserInfo::kNotificationId);
    return named && deliveredIdentifiers.contains(*named);
}

} // namespace RelayPushUserInfo

void NotificationRouter::setOpenSession(std::function<void(const SessionKey &)> handler)
{
    m_openSession = std::move(handler);
    flushPendingSession();
}

void NotificationRouter::setOpenRoutine(std::function<void(const RoutineKey &)> handler)
{
    m_openRoutine = std::move(handler);
    flushPendingRoutine();
}

std::optional<QString> NotificationRouter::resolveEntry(
    const std::optional<QString> &entryID, const std::optional<QString> &serverID) const
{
    if (entryID)
        return entryID;
    if (serverID && serverEntryID)
        return serverEntryID(*serverID);
    return std::nullopt;
}

std::optional<QString> NotificationRouter::entryOrFirst(const PendingTap &tap) const
{
    if (std::optional<QString> entry = resolveEntry(tap.entry, tap.serverID))
        return entry;
    // A server id that no handler can resolve yet waits for one.
    if (tap.serverID && !serverEntryID)
        return std::nullopt;
    // Also reached when serverEntryID is set but gives none for the server id: the click then goes
    // to the first entry.
    return firstEntryID ? firstEntryID() : std::nullopt;
}

void NotificationRouter::handleTap(
    const QString &sessionId, const std::optional<QString> &entry, const std::optional<QString> &serverID)
{
    // The server id is kept only when there is no entry, so that a later flush can still resolve
    // it.
    const PendingTap tap { sessionId, entry, entry ? std::nullopt : serverID };
    const std::optional<QString> use = entryOrFirst(tap);
    if (!use || !m_openSession) {
        m_pendingSession = tap;
        return;
    }
    m_openSession(SessionKey { *use, sessionId });
}

void NotificationRouter::handleRoutineTap(const QString &routineId, const std::optional<QString> &entry)
{
    const PendingTap tap { routineId, entry, std::nullopt };
    const std::optional<QString> use = entryOrFirst(tap);
    if (!use || !m_openRoutine) {
        m_pendingRoutine = tap;
        return;
    }
    m_openRoutine(RoutineKey { *use, routineId });
}

void NotificationRouter::flushPendingSession()
{
    if (!m_openSession || !m_pendingSession)
        return;
    const std::optional<QString> entry = entryOrFirst(*m_pendingSession);
    if (!entry)
        return;
    // The id is copied and the slot emptied before the handler runs: a click that gets held during
    // the call is not erased, and this one is not delivered twice.
    const QString id = m_pendingSession->id;
    m_pendingSession.reset();
    m_openSession(SessionKey { *entry, id });
}

void NotificationRouter::flushPendingRoutine()
{
    if (!m_openRoutine || !m_pendingRoutine)
        return;
    const std::optional<QString> entry = entryOrFirst(*m_pendingRoutine);
    if (!entry)
        return;
    const QString id = m_pendingRoutine->id;
    m_pendingRoutine.reset();
    m_openRoutine(RoutineKey { *entry, id });
}

bool NotificationRouter::shouldPresent(const QVariantMap &userInfo) const
{
    const std::optional<QString> sessionId = WaitUserInfo::text(userInfo, WaitUserInfo::kSessionId);
    // Without a session id there is no session to look for on screen, so the notification is
    // shown.
    if (!sessionId)
        return true;
    std::optional<QString> entry = resolveEntry(
        WaitUserInfo::text(userInfo, WaitUserInfo::kEntryId), WaitUserInfo::text(userInfo, WaitUserInfo::kServerId));
    if (!entry && firstEntryID)
        entry = firstEntryID();
    // When the entry or the on-screen check is lacking, the answer leans towards showing.
    if (!entry || !isSessionOnScreen)
        return true;
    return !isSessionOnScreen(SessionKey { *entry, *sessionId });
}

QCoro::Task<bool> NotificationRouter::willPresent(
    QString identifier, QVariantMap userInfo, bool isRemote, QStringList deliveredIdentifiers)
{
    QPointer<NotificationRouter> self(this);
    QVariantMap info = userInfo;
    if (openPayload) {
        const std::optional<QVariantMap> opened = co_await openPayload(userInfo);
        // The router may go while the payload is being opened; no member may be touched then, and
        // the notification is shown.
        if (!self)
            co_return true;
        if (opened)
            info = *opened;
    }
    // Runs on the opened info, since the notification id may come from the payload. Local
    // notifications skip this test.
    if (isRemote && RelayPushUserInfo::isAlreadyDelivered(identifier, info, deliveredIdentifiers))
        co_return false;
    co_return shouldPresent(info);
}

void NotificationRouter::didReceive(const QVariantMap &userInfo)
{
    const std::optional<QString> entryID = WaitUserInfo::text(userInfo, WaitUserInfo::kEntryId);
    const std::optional<QString> serverID = WaitUserInfo::text(userInfo, WaitUserInfo::kServerId);
    // Info with both ids opens the session; the routine id is read only without a session id, and
    // with neither the click does nothing.
    if (const std::optional<QString> session = WaitUserInfo::text(userInfo, WaitUserInfo::kSessionId)) {
        handleTap(*session, resolveEntry(entryID, serverID), serverID);
        return;
    }
    if (const std::optional<QString> routine = WaitUserInfo::text(userInfo, WaitUserInfo::kRoutineId))
        handleRoutineTap(*routine, resolveEntry(entryID, serverID));
}

} // namespace halvery
