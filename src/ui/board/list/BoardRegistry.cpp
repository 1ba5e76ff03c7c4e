#include "ui/board/list/BoardRegistry.h"

#include "ui/board/list/BoardListCoordinator.h"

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
    return m_coordinators.value(sessionID).data();
}

BoardListCoordinator &BoardRegistry::coordinator(const QString &sessionID, QObject *owner)
{
    if (BoardListCoordinator *live = coordinator(sessionID))
        return *live;
    return *new BoardListCoordinator(sessionID, *this, owner);
}

void BoardRegistry::add(BoardListCoordinator *coordinator)
{
    m_coordinators.insert(coordinator->sessionID(), coordinator);
}

} // namespace halvery
