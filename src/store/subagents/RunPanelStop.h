#pragma once

// Which background task the run panel's stop command names for a run.

#include "wire/chat/ChatItem.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery::RunPanelStop {

// The background agent task started by the item's call while its run is
// still going; none for a finished run, an item without a run or tool call,
// or a run in the foreground (the turn's stop serves it).
[[nodiscard]] std::optional<QString> taskID(const ChatItem &item, const QList<BackgroundTask> &background);

} // namespace halvery::RunPanelStop
