#pragma once

// Opening what arrives while an expand mode is on: the run an arrived call
// joins (ahead of time, from its first or second call), the tool line it
// starts, its full result, a hidden item's body, and run-panel items.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace halvery {

class SessionState;
struct ChatItem;

namespace ArrivedChatItems {

// Opens what arrived in the chat since the expand modes last looked.
void openArrivedChatItems(SessionState &state);
// Opens one run-panel item in the given copies of the two sets.
void openArrivedPanelItem(
    const SessionState &state, const ChatItem &item, QSet<QString> &expanded, QSet<QString> &results);
// Stores a workflow agent's transcript and opens its new items.
void setWorkflowAgentItems(SessionState &state, const QList<ChatItem> &items, const QString &key);

} // namespace ArrivedChatItems

} // namespace halvery
