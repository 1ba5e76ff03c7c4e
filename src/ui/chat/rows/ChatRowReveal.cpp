/*
 * Keeps the latest scroll request and announces it through a counter, and toggles a session's last
 * tool row, asking for a reveal only when that row goes from closed to open.
 */
#include "ui/chat/rows/ChatRowReveal.h"

#include "store/session/SessionState.h"
#include "ui/chat/list/ChatFoldAllSignal.h"

namespace halvery {

ChatRowReveal &ChatRowReveal::shared()
{
    // Allocated on first use and not deleted, so no destructor runs at exit.
    static ChatRowReveal *reveal = new ChatRowReveal;
    return *reveal;
}

void ChatRowReveal::reveal(const QString &sessionID, const QString &rowID)
{
    // Both ids are stored before the signal goes out, so a directly connected slot reads the new
    // ones from the getters.
    m_sessionID = sessionID;
    m_rowID = rowID;
    ++m_sequence;
    Q_EMIT sequenceChanged(m_sequence);
}

std::optional<QString> ChatLastToolRow::rowID(SessionState &state)
{
    const QList<ChatRowModel> &rows = state.chatRows();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (it->kind == ChatRowModel::Kind::toolRun)
            return it->id;
        if (it->kind == ChatRowModel::Kind::item && !it->items.isEmpty() && it->items.first().kind == ChatItemKind::tool)
            return it->items.first().id;
    }
    return std::nullopt;
}

std::optional<QString> ChatLastToolRow::toggle(SessionState &state)
{
    const std::optional<QString> id = rowID(state);
    if (!id)
        return std::nullopt;
    // Read before the change below, because the reveal depends on the state before the toggle.
    const bool wasOpen = state.expandedChatItemIDs().contains(*id);
    state.setChatItemExpanded(*id, !wasOpen);
    ChatFoldAllSignal::shared().bump(&state);
    if (!wasOpen && state.info())
        ChatRowReveal::shared().reveal(state.info()->id, *id);
    return id;
}

} // namespace halvery
