#pragma once

// The reading place of each session's board list, kept for the life of the
// process (never trimmed, never written to disk).

#include "ui/chat/list/ChatListAnchor.h"

#include <QtCore/QHash>

#include <optional>

namespace halvery {

class BoardScrollMemory
{
public:
    [[nodiscard]] std::optional<ChatListAnchor> listAnchor(const QString &sessionID) const
    {
        const auto found = m_listAnchors.constFind(sessionID);
        return found == m_listAnchors.cend() ? std::nullopt : std::optional(found.value());
    }
    void setListAnchor(const QString &sessionID, const ChatListAnchor &anchor) { m_listAnchors.insert(sessionID, anchor); }
    void removeListAnchor(const QString &sessionID) { m_listAnchors.remove(sessionID); }

private:
    QHash<QString, ChatListAnchor> m_listAnchors;
};

} // namespace halvery
