#pragma once

namespace halvery {

// The state of the login item that runs the session server, as the first-run
// checklist reads it. `notUsed`: this build ships no server to run at login.
// `requiresApproval` exists for the checklist's rules; no desktop here asks
// the user to approve a login item, so nothing reports it.
enum class LoginItemState { notUsed, enabled, requiresApproval, notRegistered };

} // namespace halvery
