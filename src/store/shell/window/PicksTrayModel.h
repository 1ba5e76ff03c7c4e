#pragma once

// The keyboard focus of a window's picks tray: whether the tray has it, on
// which session's state, and the answer whose row is focused.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class SessionState;

class PicksTrayModel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] bool isTrayFocused() const { return m_isTrayFocused; }
    [[nodiscard]] const std::optional<QString> &focusedAnswer() const { return m_focusedAnswer; }
    void setFocusedAnswer(const std::optional<QString> &answer);
    [[nodiscard]] SessionState *focusedState() const;

    // With the tray focused on `state`: gives the focus back to the composer.
    // Otherwise focuses the tray on `state` when it has draft picks.
    void toggleFocus(SessionState &state);
    // Clears the focus, the answer and the state (no comment opens).
    void dropFocus();
    // The focused answer's id, clearing the focus; nothing without one.
    std::optional<QString> openFocusedComment();

Q_SIGNALS:
    void changed();

private:
    bool m_isTrayFocused = false;
    std::optional<QString> m_focusedAnswer;
    QPointer<SessionState> m_focusedState;
};

} // namespace halvery
