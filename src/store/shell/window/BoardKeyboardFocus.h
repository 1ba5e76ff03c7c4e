#pragma once

// Keyboard focus inside a window's board: the focused element and the
// session state whose board holds it. The board pane moves the focus along
// the board's stops; this is what the window's focus zones read and toggle.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

class SessionState;
struct BoardView;

class BoardKeyboardFocus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The board's keyboard stops in order: one per block, by its line.
    // Empty when the board has nothing to focus.
    [[nodiscard]] static QStringList focusOrder(const BoardView &board, const QSet<QString> &collapsed);

    [[nodiscard]] const std::optional<QString> &focusedTarget() const { return m_focusedTarget; }
    [[nodiscard]] SessionState *focusedState() const;
    [[nodiscard]] bool isFocused(const SessionState &state) const;
    void focus(SessionState &state, const QString &target);
    void drop();
    // Focused on `state`: drops the focus and hands it to the composer.
    // Otherwise focuses the first stop of the state's board, if any.
    void toggleFocus(SessionState &state);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_focusedTarget;
    QPointer<SessionState> m_focusedState;
};

} // namespace halvery
