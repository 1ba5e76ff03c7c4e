#pragma once

// Plugs the permission card into the composer's permission slot: the slot
// widget holds one PermissionCard for the shown request and passes in-place
// updates of that request (and the read-only flag) on to it.

namespace halvery {

struct ComposerSlots;

namespace PermissionCardSlot {

void install(ComposerSlots &slots);

} // namespace PermissionCardSlot

} // namespace halvery
