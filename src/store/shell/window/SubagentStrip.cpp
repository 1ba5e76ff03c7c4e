/*
 * Copies a session's chat, status, background tasks and folder from the store into one input
 * value, and leaves the choice of rows to SubagentStripRows.
 */
#include "store/shell/window/SubagentStrip.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "store/subagents/SubagentStripRows.h"

namespace halvery {

SubagentStripContent SubagentStrip::content(AppStore &store, const QString &sessionID, double nowMs)
{
    Q_UNUSED(nowMs); // which runs are current follows the latest prompt, not the clock
    SessionState &state = store.state(sessionID);
    SubagentStripRows::Input input;
    input.chat = state.runChat();
    // Without a record the session counts as not live and the input's other defaults stand. With
    // one, a missing asleep flag counts as awake.
    if (const std::optional<SessionInfo> &info = state.info()) {
        input.sessionIsWorking = info->status == SessionStatus::working;
        input.sessionIsLive = info->status != SessionStatus::ended && !info->asleep.value_or(false);
        input.background = info->background.value_or(QList<BackgroundTask>());
        input.sessionFolder = info->cwd;
    } else {
        input.sessionIsLive = false;
    }
    return SubagentStripRows::rows(input);
}

} // namespace halvery
