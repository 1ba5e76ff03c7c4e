#pragma once

// Builds a session's subagent strip content from its chat items and its live
// background tasks: subagent runs nested under the runs that started them and
// divided at the latest top-level prompt, workflow groups, and running and
// ended background scripts. Pure functions of their arguments.

#include "store/subagents/SubagentStripContent.h"
#include "wire/chat/ChatItem.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery::SubagentStripRows {

struct Input
{
    QList<ChatItem> chat; // in chat order
    bool sessionIsWorking = false; // the main turn is in progress
    QList<BackgroundTask> background; // the session's live background tasks
    std::optional<QString> sessionFolder;
    bool sessionIsLive = true; // the session still runs on the server
};

[[nodiscard]] SubagentStripContent rows(const Input &input);

// The task of the first background agent task started by that tool call.
[[nodiscard]] std::optional<QString> stopTaskID(const QString &useID, const QList<BackgroundTask> &background);

// The item as it reads once its session has ended: an open subagent run and a
// running workflow are stopped; everything else stays.
[[nodiscard]] ChatItem withOpenRunsStopped(const ChatItem &item);

// "Explore running · 2 done · 1 failed · 1 workflow · 3 scripts".
[[nodiscard]] MarkedText foldedSummary(const SubagentStripContent &content);

} // namespace halvery::SubagentStripRows
