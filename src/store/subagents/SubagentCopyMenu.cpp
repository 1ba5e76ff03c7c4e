/*
 * Scans the chat in order and builds the copy items from the first run whose tool call has the
 * wanted id.
 */
#include "store/subagents/SubagentCopyMenu.h"

namespace halvery::SubagentCopyMenu {

QList<SessionCopyItem> copyItems(const QList<ChatItem> &chat, const QString &useID)
{
    for (const ChatItem &item : chat) {
        if (!item.subagent || !item.tool || item.tool->useId != useID)
            continue;
        return SessionCopyItem::items(item.subagent->agentId, item.subagent->transcriptPath);
    }
    return {};
}

} // namespace halvery::SubagentCopyMenu
