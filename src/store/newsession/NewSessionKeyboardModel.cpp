/*
 * Keeps the focused stop and the list's focus flag independently of each other; each setter
 * signals only on a real change, after storing the new value.
 */
#include "store/newsession/NewSessionKeyboardModel.h"

namespace halvery {

void NewSessionKeyboardModel::setFocusedStop(std::optional<NewSessionStop> stop)
{
    if (stop == m_focusedStop)
        return;
    m_focusedStop = std::move(stop);
    Q_EMIT focusedStopChanged();
}

void NewSessionKeyboardModel::setListHasFocus(bool hasFocus)
{
    if (hasFocus == m_listHasFocus)
        return;
    m_listHasFocus = hasFocus;
    Q_EMIT listHasFocusChanged();
}

} // namespace halvery
