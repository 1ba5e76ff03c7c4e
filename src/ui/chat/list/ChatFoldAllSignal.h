#pragma once

// The process-wide signal of a session folding or unfolding all its details
// at once. Bumped before the fold sets change, so the chat list showing that
// session holds its place before its rows change. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace halvery {

class SessionState;

class ChatFoldAllSignal final : public QObject
{
    Q_OBJECT
public:
    [[nodiscard]] static ChatFoldAllSignal &shared();

    [[nodiscard]] qint64 sequence() const { return m_sequence; }
    void setSequence(qint64 sequence);
    // The state that made the last bump; never kept alive by the signal.
    [[nodiscard]] SessionState *state() const;

    // Records `state` and bumps the sequence.
    void bump(SessionState *state);

Q_SIGNALS:
    void sequenceChanged(qint64 sequence);

private:
    qint64 m_sequence = 0;
    QPointer<QObject> m_state; // a SessionState
};

} // namespace halvery
