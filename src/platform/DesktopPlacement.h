#pragma once

// Who places a new dialog over the window it belongs to. A Wayland
// compositor does, and so does an X11 window manager (openbox, mutter,
// KWin, xfwm4 centre a transient dialog over its main window when they map
// it, where the main window stands by then). Offscreen, or on an X server
// without a window manager, nothing does: the app places the dialog itself.

namespace halvery::DesktopPlacement {

// Whether the desktop places dialogs now: on X11, whether a window manager
// runs (it names itself on the root window, _NET_SUPPORTING_WM_CHECK).
[[nodiscard]] bool placesDialogs();

} // namespace halvery::DesktopPlacement
