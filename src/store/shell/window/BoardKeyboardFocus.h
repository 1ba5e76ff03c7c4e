#pragma once

// Keyboard focus inside a window's board: the focused element and the
// session state whose board holds it. The board pane moves the focus along
// the board's stops; this is what the window's focus zones read and toggle.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace halvery {

class AppStore;
class SessionState;
struct BoardView;

// What a board key asks of the focused stop.
struct BoardKeyAction
{
    enum class Kind { move, first, last, activate, collapse, expand, send, copy, delete_, leave };
    Kind kind = Kind::leave;
    int step = 0; // move only: the signed number of stops

    [[nodiscard]] static BoardKeyAction move(int step) { return { Kind::move, step }; }
    [[nodiscard]] static BoardKeyAction of(Kind kind) { return { kind, 0 }; }
    bool operator==(const BoardKeyAction &) const = default;
};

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

    // Runs a board key's action on the focused stop of `state`; false when the
    // board's focus is not on `state` or nothing was done. Moving (by a step,
    // to the first or last stop) and leaving (the composer takes the focus)
    // are done here; the actions on a stop's content (activate, collapse,
    // expand, send, copy, delete) go to the handler the board list installs.
    bool perform(const BoardKeyAction &action, SessionState &state, const QString &sessionID, AppStore &store);
    using ActionHandler = std::function<bool(
        const BoardKeyAction &, const QString &target, SessionState &, const QString &, AppStore &)>;
    // Installed by the window's board list; `owner` going away removes it.
    void setActionHandler(QObject *owner, ActionHandler handler);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_focusedTarget;
    QPointer<SessionState> m_focusedState;
    ActionHandler m_handler;
    QPointer<QObject> m_handlerOwner;
};

} // namespace halvery
