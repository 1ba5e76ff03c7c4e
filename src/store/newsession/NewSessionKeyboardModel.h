#pragma once

// The new-session sheet's keyboard focus in its folder column: the focused
// stop (rows draw their focus ring from it, the column scrolls to it) and
// whether the column holds the focus (the Start button answers Return only
// while it does not). One per sheet, GUI thread only.

#include "store/newsession/NewSessionKeyboard.h"

#include <QtCore/QObject>

namespace halvery {

class NewSessionKeyboardModel final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const std::optional<NewSessionStop> &focusedStop() const { return m_focusedStop; }
    [[nodiscard]] bool listHasFocus() const { return m_listHasFocus; }
    void setFocusedStop(std::optional<NewSessionStop> stop);
    void setListHasFocus(bool hasFocus);

Q_SIGNALS:
    void focusedStopChanged();
    void listHasFocusChanged();

private:
    std::optional<NewSessionStop> m_focusedStop;
    bool m_listHasFocus = false;
};

} // namespace halvery
