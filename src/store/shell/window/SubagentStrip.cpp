#include "store/shell/window/SubagentStrip.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"

namespace halvery {

SubagentStripContent SubagentStrip::content(AppStore &store, const QString &sessionID, double now)
{
    Q_UNUSED(now);
    SubagentStripContent out;
    for (const ChatRowModel &row : store.state(sessionID).chatRows()) {
        if (!row.isSubagentRun() || row.items.isEmpty())
            continue;
        const ChatItem &item = row.item();
        SubagentStripRow r;
        r.id = item.tool ? item.tool->useId : item.id;
        r.itemID = item.id;
        r.title = item.subagent && !item.subagent->description.isEmpty() ? item.subagent->description : item.text;
        r.isRunning = item.subagent ? item.subagent->state == SubagentState::running : false;
        out.rows.append(std::move(r));
    }
    return out;
}

} // namespace halvery
