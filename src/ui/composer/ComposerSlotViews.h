#pragma once

// Plugs the composer's option row, confirmation cards and attachment strips
// into the composer's slots, and the compact sheet into the window's sheets.

namespace halvery {

struct ComposerSlots;
struct ShellViewFactories;

namespace ComposerSlotViews {

void install(ComposerSlots &slots);
// Wraps the window's sheet factory: the compact sheet is this feature's.
void installSheet(ShellViewFactories &factories);

} // namespace ComposerSlotViews

} // namespace halvery
