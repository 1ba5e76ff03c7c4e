#pragma once

// How the server's echo of a sent prompt or command is told: the own prompts
// the chat held when it went out are remembered, and the echo is a later own
// prompt (kind person, not inside a subagent, not removed), newer than all
// of them, whose id was not among them, or whose id now carries the sent
// text (a server that restarted its id counter hands out an old id again).

#include "wire/chat/ChatItem.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class SendEcho
{
public:
    SendEcho() = default;
    // Remembers `chat` as it is when `sentText` goes out.
    SendEcho(const QList<ChatItem> &chat, QString sentText);

    // The echo in `chat`, if it holds one.
    [[nodiscard]] const ChatItem *find(const QList<ChatItem> &chat) const;
    [[nodiscard]] const QString &sentText() const { return m_sentText; }

    bool operator==(const SendEcho &) const = default;

private:
    // Own prompt id -> hash of its text at the send.
    QHash<QString, size_t> m_prompts;
    // The echo is newer than this: the newest own prompt at the send, or,
    // without one, the oldest loaded item (older rows were not looked at).
    std::optional<double> m_after;
    QString m_sentText;
};

} // namespace halvery
