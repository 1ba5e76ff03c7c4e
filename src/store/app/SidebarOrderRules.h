#pragma once

// Changes to the sidebar's manual order that the store makes itself.

#include "wire/session/SidebarOrder.h"

namespace halvery::SidebarOrderRules {

// Pinning appends the id to the pinned list (once). Unpinning a pinned id
// removes it there and puts it first in its folder's session order (creating
// the folder's entry); unpinning an id that is not pinned changes nothing.
// Folders and removed folders are never touched.
[[nodiscard]] SidebarOrder settingPin(SidebarOrder order, bool pinned, const QString &id, const QString &cwd);

} // namespace halvery::SidebarOrderRules
