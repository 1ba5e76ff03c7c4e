/*
 * Joins the session's reported status with the turn flag derived from its chat.
 */
#include "store/session/SessionFooterCaption.h"

#include "store/session/SessionState.h"

namespace halvery::SessionFooterCaption {

bool isWorking(const SessionState &state)
{
    const std::optional<SessionInfo> &info = state.info();
    if (!info || info->status != SessionStatus::working)
        return false;
    // A mergeChat() with deferred effects leaves updating this flag to finishChatWrite().
    return state.turnOpen();
}

} // namespace halvery::SessionFooterCaption
