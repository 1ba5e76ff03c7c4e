#pragma once

// The board objects of every session that outlive the board's views: the
// list coordinators (held weakly), the saved reading places, the swipe hold
// and the last find landing. The app makes one and hands it to each board
// pane; tests make their own. GUI thread only.

#include "store/board/BoardSwipeHold.h"
#include "store/links/SessionLinks.h"
#include "ui/board/list/BoardFindLanding.h"
#include "ui/board/list/BoardScrollMemory.h"
#include "ui/board/list/BoardUnseenArrows.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace halvery {

class BoardListCoordinator;
class SessionLinkOpener;

class BoardRegistry : public QObject
{
    Q_OBJECT
public:
    explicit BoardRegistry(QObject *parent = nullptr);
    ~BoardRegistry() override;

    // The live coordinator of a session, if one exists.
    [[nodiscard]] BoardListCoordinator *coordinator(const QString &sessionID) const;
    // The session's coordinator, made (as a child of `owner`) when none lives.
    BoardListCoordinator &coordinator(const QString &sessionID, QObject *owner);

    [[nodiscard]] BoardScrollMemory &scrollMemory() { return m_scrollMemory; }
    [[nodiscard]] BoardSwipeHold &swipeHold() { return *m_swipeHold; }
    [[nodiscard]] BoardFindLanding &findLanding() { return *m_findLanding; }
    // The session's unseen-update arrows, made on first use and kept.
    [[nodiscard]] BoardUnseenArrows &arrows(const QString &sessionID);
    // Scrolls the session's list to the nearest unseen row above (`up`) or
    // below; false when there is none, or no live list.
    bool jump(bool up, const QString &sessionID);
    // The app's session-link opener, when it has one.
    [[nodiscard]] SessionLinkOpener *sessionLinks() const { return m_sessionLinks; }
    void setSessionLinks(SessionLinkOpener *opener) { m_sessionLinks = opener; }

private:
    friend class BoardListCoordinator;
    void add(BoardListCoordinator *coordinator);

    QHash<QString, QPointer<BoardListCoordinator>> m_coordinators;
    BoardScrollMemory m_scrollMemory;
    BoardSwipeHold *m_swipeHold = nullptr;
    BoardFindLanding *m_findLanding = nullptr;
    QHash<QString, BoardUnseenArrows *> m_arrows;
    QPointer<SessionLinkOpener> m_sessionLinks;
};

} // namespace halvery
