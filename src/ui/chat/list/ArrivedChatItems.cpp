#include "ui/chat/list/ArrivedChatItems.h"

#include "store/session/SessionState.h"

namespace halvery::ArrivedChatItems {

void openArrivedChatItems(SessionState &) { }
void openArrivedPanelItem(const SessionState &, const ChatItem &, QSet<QString> &, QSet<QString> &) { }
void setWorkflowAgentItems(SessionState &, const QList<ChatItem> &, const QString &) { }

} // namespace halvery::ArrivedChatItems
