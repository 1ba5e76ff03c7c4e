#pragma once

// The shape every main window shares. The window keeps the desktop's own
// decorations: the title bar and the borders are the window manager's, so
// no view of the window lies in a band at the top acting as its title bar
// (the band is 0). A title-bar row (the session top bar, the board's top
// row, a routine's header, the sidebar's top) is then an ordinary row padded
// by the kit's horizontal padding and its own vertical padding.

class QLayout;
class QWidget;

namespace halvery {

namespace WindowChrome {
inline constexpr int kMinimumWidth = 560;
inline constexpr int kMinimumHeight = 480;
// The height of the band at the top of the window that rows stand in for
// the title bar: none with native decorations.
inline constexpr int kTitleBarBand = 0;
// The horizontal padding of a title-bar row.
inline constexpr int kRowHorizontalPadding = 16;

// Sets the window's minimum size to 560 × 480 unless it already is.
void apply(QWidget &window);

// Pads a title-bar row's layout: the kit's horizontal padding and
// `verticalPadding` above and below.
void padTitleBarRow(QLayout &row, int verticalPadding);

// The room the window manager's title bar needs to show `window`'s whole
// title (with the application's name after it, as the desktop adds it)
// beside its buttons: a title in the bold window font and 140 points for
// the buttons and the bar's margins.
inline constexpr int kTitleBarControls = 140;
[[nodiscard]] int titleBarWidth(const QWidget &window);
} // namespace WindowChrome

} // namespace halvery
