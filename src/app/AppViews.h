#pragma once

// Registers the views every window mounts (the sidebar, the panes, the
// composer, the sheets …) in the shell's factories. Each feature adds its
// view here; a slot left unset shows an empty, named widget.

namespace halvery {

class BoardRegistry;
struct ShellViewFactories;

void registerAppViews(ShellViewFactories &factories);
// The board objects every window's board panes share (made with the app's views).
[[nodiscard]] BoardRegistry &appBoards();

} // namespace halvery
