#pragma once

// What the run panel's menu offers to copy for a subagent run: its agent id
// and transcript path, read from the run's chat item.

#include "store/session/SessionCopyItem.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QList>

namespace halvery::SubagentCopyMenu {

// The first chat item carrying a subagent run whose call has `useID` names the
// run; its agent id, then its transcript path, each when present and not
// empty. Nothing for an unknown id.
[[nodiscard]] QList<SessionCopyItem> copyItems(const QList<ChatItem> &chat, const QString &useID);

} // namespace halvery::SubagentCopyMenu
