#pragma once

// Keyboard focus inside a window's board: the focused stop and the session
// state whose board holds it, followed across board updates by the element
// it names. The window's focus zones enter and leave it; the keyboard layer
// hands it key actions. GUI thread only.

#include "store/shell/window/BoardFocusStop.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

namespace halvery {

class AppStore;
class SessionState;

// What a board key asks of the focused stop.
struct BoardKeyAction
{
    enum class Kind {
        moveFocus,
        focusFirst,
        focusLast,
        activate,
        collapse,
        expand,
        sendNow,
        copyFocused,
        deleteFocused,
        leave
    };
    Kind kind = Kind::leave;
    int step = 0; // moveFocus only: the signed number of stops

    [[nodiscard]] static BoardKeyAction moveFocus(int step) { return { Kind::moveFocus, step }; }
    [[nodiscard]] static BoardKeyAction of(Kind kind) { return { kind, 0 }; }
    bool operator==(const BoardKeyAction &) const = default;
};

class BoardKeyboardFocus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const std::optional<BoardFocusTarget> &focusedTarget() const { return m_focusedTarget; }
    // Notifies only when the target changes.
    void setFocusedTarget(const std::optional<BoardFocusTarget> &target);
    [[nodiscard]] SessionState *focusedState() const;
    // The focused stop as the board last listed it (its label names the element).
    [[nodiscard]] std::optional<BoardFocusStop> focusedStop() const;
    [[nodiscard]] bool isFocused(const SessionState &state) const;
    // Focuses `target` on the board of `state`, remembering the board's stops.
    void focus(SessionState &state, const BoardFocusTarget &target);
    void drop();
    // Focused on `state`: drops the focus and hands it to the composer.
    // Otherwise focuses the first stop of the state's board, if it has one.
    void toggleFocus(SessionState &state);
    // Follows the focused element after the board or its collapsed sections changed.
    void reconcile(SessionState &state);

    // Runs a board key's action on the focused stop of `state`; false when
    // focus is elsewhere or the action does not apply to the stop.
    bool perform(const BoardKeyAction &action, SessionState &state, const QString &sessionID, AppStore &store);
    // Writes a copy box's Markdown to the clipboard; installed by the window's
    // key handling, removed when `owner` goes.
    void setCopier(QObject *owner, std::function<void(const QString &markdown)> copier);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] static QList<BoardFocusStop> stopsOf(const SessionState &state);
    void remember(const SessionState &state, const QList<BoardFocusStop> &stops);
    bool performOnStop(const BoardKeyAction &action, const BoardFocusStop &stop, SessionState &state,
        const QString &sessionID, AppStore &store);
    void sectionChanged(SessionState &state, QSet<QString> collapsed);
    void deleted(const BoardFocusStop &stop, const QList<BoardFocusStop> &before, SessionState &state);

    std::optional<BoardFocusTarget> m_focusedTarget;
    QPointer<SessionState> m_focusedState;
    QList<BoardFocusStop> m_lastStops;
    std::optional<BoardView> m_lastBoard;
    std::function<void(const QString &)> m_copier;
    QPointer<QObject> m_copierOwner;
};

// Toggles an answer among the session's draft picks; refused and logged while
// the store is read-only. True when the answer is picked afterwards.
bool toggleBoardPick(const QString &answer, SessionState &state, const QString &sessionID, AppStore &store);

} // namespace halvery
