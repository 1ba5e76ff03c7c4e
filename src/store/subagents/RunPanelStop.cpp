/*
 * Finds the task to stop for a chat item's run, passing its call id to the strip's lookup only
 * while the run is active.
 */
#include "store/subagents/RunPanelStop.h"

#include "store/subagents/SubagentRunText.h"
#include "store/subagents/SubagentStripRows.h"

namespace halvery::RunPanelStop {

std::optional<QString> taskID(const ChatItem &item, const QList<BackgroundTask> &background)
{
    if (!item.subagent || !isActive(item.subagent->state) || !item.tool)
        return std::nullopt;
    return SubagentStripRows::stopTaskID(item.tool->useId, background);
}

} // namespace halvery::RunPanelStop
