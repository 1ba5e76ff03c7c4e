#include "store/shell/window/BoardKeyboardFocus.h"

#include "store/session/SessionState.h"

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

} // namespace halvery
