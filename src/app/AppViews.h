#pragma once

// Registers the views every window mounts (the sidebar, the panes, the
// composer, the sheets …) in the shell's factories. Each feature adds its
// view here; a slot left unset shows an empty, named widget.

namespace halvery {

struct ShellViewFactories;

void registerAppViews(ShellViewFactories &factories);

} // namespace halvery
