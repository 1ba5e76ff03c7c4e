#pragma once

// Registers the views every window mounts (the sidebar, the panes, the
// composer, the sheets …) in the shell's factories, with the hooks the chat
// reads a session's state through. Each feature adds its view here; a slot
// left unset shows an empty, named widget. main() and the test that walks
// the assembled app both call it.

namespace halvery {

class BoardRegistry;
struct ShellViewFactories;

void registerAppViews(ShellViewFactories &factories);
// The board objects every window's board panes share (made with the app's views).
[[nodiscard]] BoardRegistry &appBoards();

} // namespace halvery
