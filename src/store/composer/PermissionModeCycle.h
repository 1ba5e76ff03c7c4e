#pragma once

// Shift+Tab in the composer: the session's next permission mode.

#include "wire/session/SessionInfo.h"

#include <optional>

namespace halvery {

class AppStore;
class ShellState;

namespace PermissionModeCycle {

// default → acceptEdits → plan; from plan the window asks to confirm
// bypassPermissions (its bypass candidate); every other mode → default.
// Nothing for an unknown or ended session or while the store is read-only.
void cycle(const std::optional<SessionInfo> &info, AppStore &store, ShellState &shell);

} // namespace PermissionModeCycle

} // namespace halvery
