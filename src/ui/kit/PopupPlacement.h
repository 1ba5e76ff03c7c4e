#pragma once

// Where a popover opens next to the control that opened it: centred on the
// control, on its preferred side (under it, or above it), on the other side
// when it does not fit there, on the roomier side when it fits neither, and
// always inside the screen's free area as far as its size allows, so a
// control at the foot of a maximised window or by a screen edge keeps its
// popover whole on the screen.

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

class QWidget;

namespace halvery::PopupPlacement {

enum class Side { below, above };

// The gap between the control and its popover.
inline constexpr int kGap = 4;

// The popover's top left for a control at `anchor` (both in screen
// coordinates) on a screen whose free area is `area`.
[[nodiscard]] QPoint position(const QRect &anchor, const QSize &size, const QRect &area, Side preferred);

// Moves `popup` (sized already) to its place beside `anchor`, on the screen
// the anchor stands on.
void place(QWidget *popup, const QWidget *anchor, Side preferred);

} // namespace halvery::PopupPlacement
