/*
 * Waits for a scroll request through two triggers, a change of the find state and the list's Show
 * event, and both run the same check. The sequence number kept in the shared find state stops them
 * from scrolling twice for one request.
 */
#include "ui/find/FindScrollTarget.h"

#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace halvery {

FindScrollTarget::FindScrollTarget(
    ShellState &shell, FindPane pane, QString sessionID, ScrollToAnchor scrollToAnchor, QWidget *list)
    : QObject(list)
    , m_shell(&shell)
    , m_pane(pane)
    , m_sessionID(std::move(sessionID))
    , m_scrollToAnchor(std::move(scrollToAnchor))
    , m_list(list)
{
    connect(&shell.find(), &FindBarState::changed, this, &FindScrollTarget::perform);
    list->installEventFilter(this);
    // Covers a request made before this object existed, for which no change signal will come.
    perform();
}

void FindScrollTarget::perform()
{
    if (!m_shell || !m_list->isVisible())
        return;
    FindBarState &find = m_shell->find();
    const std::optional<FindScrollRequest> &request = find.scrollRequest();
    if (!request || request->pane != m_pane || request->sessionID != m_sessionID
        || request->sequence <= find.handledScrollSequence() || !request->anchor)
        return;
    // A copy, since the reference points into the find state, which may hold another request when
    // the timer fires. With this object as the timer's context, the scroll is dropped if the list
    // is destroyed first.
    const FindScrollRequest taken = *request;
    // Marked handled before the scroll runs: a second trigger in the same turn finds
    // nothing to do.
    find.setHandledScrollSequence(taken.sequence);
    QTimer::singleShot(0, this, [this, taken] { m_scrollToAnchor(*taken.anchor, taken.row); });
}

bool FindScrollTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::Show)
        perform();
    return QObject::eventFilter(watched, event);
}

} // namespace halvery
