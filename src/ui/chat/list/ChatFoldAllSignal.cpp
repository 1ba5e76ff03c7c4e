/*
 * Announces a fold through a growing sequence number, so two bumps by the same session still emit
 * twice, while setting an equal number emits nothing.
 */
#include "ui/chat/list/ChatFoldAllSignal.h"

#include "store/session/SessionState.h"

namespace halvery {

ChatFoldAllSignal &ChatFoldAllSignal::shared()
{
    static ChatFoldAllSignal *instance = new ChatFoldAllSignal; // lives until the process ends
    return *instance;
}

void ChatFoldAllSignal::setSequence(qint64 sequence)
{
    if (m_sequence == sequence)
        return;
    m_sequence = sequence;
    Q_EMIT sequenceChanged(m_sequence);
}

SessionState *ChatFoldAllSignal::state() const
{
    return static_cast<SessionState *>(m_state.data());
}

void ChatFoldAllSignal::bump(SessionState *state)
{
    // Stored before the emit, so that directly connected listeners calling state() find the
    // bumping session.
    m_state = state;
    setSequence(m_sequence + 1);
}

} // namespace halvery
