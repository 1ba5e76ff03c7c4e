#pragma once

// A process-wide request to scroll a row of a session's chat into view: every chat list
// watches `sequence` and the one showing `sessionID` brings `rowID` into view. A repeated
// request for the same row bumps the sequence again, so it is seen again. Also the
// command that opens or closes the last tool row of a session and reveals it when opened.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class SessionState;

class ChatRowReveal final : public QObject
{
    Q_OBJECT
public:
    [[nodiscard]] static ChatRowReveal &shared();

    [[nodiscard]] qint64 sequence() const { return m_sequence; }
    [[nodiscard]] const std::optional<QString> &sessionID() const { return m_sessionID; }
    [[nodiscard]] const std::optional<QString> &rowID() const { return m_rowID; }

    void reveal(const QString &sessionID, const QString &rowID);

Q_SIGNALS:
    void sequenceChanged(qint64 sequence);

private:
    qint64 m_sequence = 0;
    std::optional<QString> m_sessionID;
    std::optional<QString> m_rowID;
};

namespace ChatLastToolRow {
// The last row that is a tool item or a tool run (subagent runs are skipped); none
// without one.
[[nodiscard]] std::optional<QString> rowID(SessionState &state);
// Opens or closes that row, tells the chat list a fold change is coming, and, when it
// opened and the session is known, asks for it to be revealed. Answers the row's id.
std::optional<QString> toggle(SessionState &state);
} // namespace ChatLastToolRow

} // namespace halvery
