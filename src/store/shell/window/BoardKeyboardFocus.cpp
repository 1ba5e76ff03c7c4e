#include "store/shell/window/BoardKeyboardFocus.h"

#include "store/session/SessionState.h"

#include <algorithm>

namespace halvery {

QStringList BoardKeyboardFocus::focusOrder(const BoardView &board, const QSet<QString> &collapsed)
{
    Q_UNUSED(collapsed)
    QStringList stops;
    for (const BoardBlock &block : board.blocks)
        stops.append(QStringLiteral("block:%1").arg(block.line));
    return stops;
}

SessionState *BoardKeyboardFocus::focusedState() const
{
    return m_focusedState.data();
}

bool BoardKeyboardFocus::isFocused(const SessionState &state) const
{
    return m_focusedTarget && m_focusedState.data() == &state;
}

void BoardKeyboardFocus::focus(SessionState &state, const QString &target)
{
    if (m_focusedTarget == target && m_focusedState == &state)
        return;
    m_focusedTarget = target;
    m_focusedState = &state;
    Q_EMIT changed();
}

void BoardKeyboardFocus::drop()
{
    if (!m_focusedTarget && !m_focusedState)
        return;
    m_focusedTarget.reset();
    m_focusedState = nullptr;
    Q_EMIT changed();
}

void BoardKeyboardFocus::toggleFocus(SessionState &state)
{
    if (isFocused(state)) {
        drop();
        state.incrementEditorFocusRequest();
        return;
    }
    if (!state.board())
        return;
    const QStringList order = focusOrder(*state.board(), state.collapsedSectionTitles());
    if (!order.isEmpty())
        focus(state, order.first());
}

bool BoardKeyboardFocus::perform(
    const BoardKeyAction &action, SessionState &state, const QString &sessionID, AppStore &store)
{
    using K = BoardKeyAction::Kind;
    if (!isFocused(state))
        return false;
    const QString target = *m_focusedTarget;
    switch (action.kind) {
    case K::leave:
        drop();
        state.incrementEditorFocusRequest();
        return true;
    case K::move:
    case K::first:
    case K::last: {
        if (!state.board())
            return false;
        const QStringList order = focusOrder(*state.board(), state.collapsedSectionTitles());
        if (order.isEmpty())
            return false;
        qsizetype index = 0;
        if (action.kind == K::last) {
            index = order.size() - 1;
        } else if (action.kind == K::move) {
            const qsizetype at = order.indexOf(target);
            index = at < 0 ? 0 : std::clamp<qsizetype>(at + action.step, 0, order.size() - 1);
        }
        focus(state, order.at(index));
        return true;
    }
    default:
        break;
    }
    if (!m_handler || !m_handlerOwner)
        return false;
    return m_handler(action, target, state, sessionID, store);
}

void BoardKeyboardFocus::setActionHandler(QObject *owner, ActionHandler handler)
{
    m_handlerOwner = owner;
    m_handler = owner ? std::move(handler) : ActionHandler();
}

} // namespace halvery
