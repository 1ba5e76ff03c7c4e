// Board news and unseen waits, combining what this device has seen with what
// the server says any device has seen; the marks that tell the server (once
// per new time); and the report of which sessions this device shows.

#include "store/app/AppStore.h"

#include <algorithm>

namespace halvery {

namespace {

std::optional<double> later(std::optional<double> a, std::optional<double> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::max(*a, *b);
}

} // namespace

std::optional<double> AppStore::newestBoardTimestamp(const QString &id) const
{
    std::optional<double> newest;
    if (const auto it = m_sessionByID.constFind(id); it != m_sessionByID.cend())
        newest = it->boardUpdatedAt;
    if (const SessionState *st = m_states.value(id); st && st->board())
        newest = later(newest, st->board()->updatedAt);
    return newest;
}

bool AppStore::boardHasUpdate(const QString &id)
{
    const std::optional<double> newest = newestBoardTimestamp(id);
    const std::optional<SessionInfo> info = session(id);
    return state(id).boardHasUpdate(newest, info ? info->seenBoardAt : std::nullopt);
}

bool AppStore::boardHasUpdateIfLoaded(const QString &id) const
{
    const SessionState *st = m_states.value(id);
    if (!st)
        return false;
    const SessionInfo *info = findSession(id);
    return st->boardHasUpdate(newestBoardTimestamp(id), info ? info->seenBoardAt : std::nullopt);
}

void AppStore::markBoardSeen(const QString &id)
{
    const std::optional<double> newest = newestBoardTimestamp(id);
    if (!newest)
        return;
    state(id).setBoardSeenAt(newest);
    if (m_isReadOnly)
        return;
    const std::optional<SessionInfo> info = session(id);
    const std::optional<double> known = later(info ? info->seenBoardAt : std::nullopt, sessionSync(id).sentBoardSeen);
    if (known && *known >= *newest)
        return;
    // Each mark is a message of its own, sent at once: one click that shows
    // both a new board and a wait sends two. Counted as sent only when it went.
    if (send(AppToServer { AppToServer::SessionSeen { id, newest, std::nullopt } }))
        syncRecord(id).sentBoardSeen = newest;
}

bool AppStore::waitUnseenIn(const QString &id, const SessionState *st) const
{
    const SessionInfo *info = findSession(id);
    if (!info || !info->waitingSince)
        return false;
    if (st && st->waitSeen() == info->waitingSince)
        return false;
    return info->seenWaitSince != info->waitingSince;
}

bool AppStore::waitIsUnseen(const QString &id)
{
    if (const SessionInfo *info = findSession(id); !info || !info->waitingSince)
        return false;
    return waitUnseenIn(id, &state(id));
}

bool AppStore::waitIsUnseenIfLoaded(const QString &id) const
{
    return waitUnseenIn(id, m_states.value(id));
}

void AppStore::markWaitSeen(const QString &id)
{
    const std::optional<SessionInfo> info = session(id);
    if (!info || !info->waitingSince)
        return;
    const double waitingSince = *info->waitingSince;
    state(id).setWaitSeen(waitingSince);
    if (m_isReadOnly)
        return;
    const std::optional<double> known = later(info->seenWaitSince, sessionSync(id).sentWaitSeen);
    if (known && waitingSince <= *known)
        return;
    if (send(AppToServer { AppToServer::SessionSeen { id, std::nullopt, waitingSince } }))
        syncRecord(id).sentWaitSeen = waitingSince;
}

void AppStore::sendDeviceViewing(QStringList sessionIds, bool active, const std::optional<QString> &focusedSessionId)
{
    if (!m_connection.isOnline() || m_isReadOnly)
        return;
    std::stable_sort(sessionIds.begin(), sessionIds.end());
    DeviceViewingReport report { std::move(sessionIds), active, focusedSessionId };
    if (lastDeviceViewing == report)
        return;
    lastDeviceViewing = report;
    send(AppToServer { AppToServer::DeviceViewing { report.sessionIds, report.active, report.focusedSessionId } });
}

} // namespace halvery
