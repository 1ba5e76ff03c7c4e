/*
 * Steps a session's permission mode, writing most steps straight to the store but routing the one
 * after plan through the shell.
 */
#include "store/composer/PermissionModeCycle.h"

#include "store/app/AppStore.h"
#include "store/shell/ShellState.h"

namespace halvery::PermissionModeCycle {

void cycle(const std::optional<SessionInfo> &info, AppStore &store, ShellState &shell)
{
    if (!info || info->status == SessionStatus::ended || store.isReadOnly())
        return;
    switch (info->permissionMode) {
    case PermissionMode::default_:
        store.setPermissionMode(info->id, PermissionMode::acceptEdits);
        return;
    case PermissionMode::acceptEdits:
        store.setPermissionMode(info->id, PermissionMode::plan);
        return;
    case PermissionMode::plan:
        // The mode stays plan here, so pressing again before it changes names the same candidate
        // again.
        shell.setBypassCandidate(info);
        return;
    default:
        store.setPermissionMode(info->id, PermissionMode::default_);
        return;
    }
}

} // namespace halvery::PermissionModeCycle
