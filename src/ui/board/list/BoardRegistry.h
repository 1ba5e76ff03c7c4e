#pragma once

// The board objects of every session that outlive the board's views: the
// list coordinators (held weakly), the saved reading places, the swipe hold
// and the last find landing. The app makes one and hands it to each board
// pane; tests make their own. GUI thread only.

#include "store/board/BoardSwipeHold.h"
#include "ui/board/list/BoardFindLanding.h"
#include "ui/board/list/BoardScrollMemory.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace halvery {

class BoardListCoordinator;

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

private:
    friend class BoardListCoordinator;
    void add(BoardListCoordinator *coordinator);

    QHash<QString, QPointer<BoardListCoordinator>> m_coordinators;
    BoardScrollMemory m_scrollMemory;
    BoardSwipeHold *m_swipeHold = nullptr;
    BoardFindLanding *m_findLanding = nullptr;
};

} // namespace halvery
