/*
 * Keeps per-session board objects in hashes keyed by session id, so panes of one session meet at
 * the same coordinator and arrows. Coordinators belong to the pane that asked first and vanish
 * with it; arrows belong to the registry and stay.
 */
#include "ui/board/list/BoardRegistry.h"

#include "ui/board/list/BoardListCoordinator.h"
#include "ui/board/list/BoardListPlatformList.h"

namespace halvery {

BoardRegistry::BoardRegistry(QObject *parent)
    : QObject(parent)
    , m_swipeHold(new BoardSwipeHold(this))
    , m_findLanding(new BoardFindLanding(this))
{
}

BoardRegistry::~BoardRegistry() = default;

BoardListCoordinator *BoardRegistry::coordinator(const QString &sessionID) const
{
    // An unknown session and a coordinator already destroyed both give null, so stale entries need
    // no cleanup.
    return m_coordinators.value(sessionID).data();
}

BoardListCoordinator &BoardRegistry::coordinator(const QString &sessionID, QObject *owner)
{
    if (BoardListCoordinator *live = coordinator(sessionID))
        return *live;
    return *new BoardListCoordinator(sessionID, *this, owner);
}

BoardUnseenArrows &BoardRegistry::arrows(const QString &sessionID)
{
    // A reference to the hash slot, so the assignment below stores the new object.
    BoardUnseenArrows *&arrows = m_arrows[sessionID];
    if (!arrows)
        arrows = new BoardUnseenArrows(this);
    return *arrows;
}

bool BoardRegistry::jump(bool up, const QString &sessionID)
{
    const BoardUnseenArrows &a = arrows(sessionID);
    const std::optional<QString> row = up ? a.aboveRowID() : a.belowRowID();
    BoardListCoordinator *live = coordinator(sessionID);
    if (!row || !live || !live->list())
        return false;
    live->list()->scroll(BoardListScrollTarget::row(*row));
    return true;
}

void BoardRegistry::add(BoardListCoordinator *coordinator)
{
    // Replaces the session's earlier entry, which may point to a destroyed coordinator.
    m_coordinators.insert(coordinator->sessionID(), coordinator);
}

} // namespace halvery
