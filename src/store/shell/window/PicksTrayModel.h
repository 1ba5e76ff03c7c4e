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
    // Views set it too: false when keyboard focus left the tray (the answer stays).
    void setTrayFocused(bool focused);
    // The id of the focused state's session; none without info or focus.
    [[nodiscard]] const std::optional<QString> &sessionID() const { return m_sessionID; }
    [[nodiscard]] const std::optional<QString> &focusedAnswer() const { return m_focusedAnswer; }
    void setFocusedAnswer(const std::optional<QString> &answer);
    [[nodiscard]] SessionState *focusedState() const;

    // With the tray focused on `state`: gives the focus back to the composer.
    // Otherwise focuses the tray on `state` when it has draft picks.
    void toggleFocus(SessionState &state);
    // Steps the focused answer by `step` (the arrows: -1, +1) among the picks of
    // `state`, stopping at either end; a focused answer no longer picked
    // restarts from an end (+1 the first, -1 the last).
    void moveFocus(int step, SessionState &state);
    // Removes the focused pick of `state`; focus goes to the pick that took its
    // place (or the new last one), else back to the composer.
    void removeFocused(SessionState &state);
    // Clears the focus, the answer and the state (no comment opens).
    void dropFocus();
    // The focused answer's id, clearing the focus; nothing without one.
    std::optional<QString> openFocusedComment();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] bool isFocusedOn(const SessionState &state) const;

    bool m_isTrayFocused = false;
    std::optional<QString> m_sessionID;
    std::optional<QString> m_focusedAnswer;
    QPointer<SessionState> m_focusedState;
};

} // namespace halvery
