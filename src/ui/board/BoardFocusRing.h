#pragma once

// The ring around a board element while keyboard focus rests on it: shown
// only when the window's board focus is on this very session state and on
// the element's target.

#include "store/shell/window/BoardFocusStop.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

namespace halvery {

class BoardKeyboardFocus;
class SessionState;

namespace BoardFocusRing {

inline constexpr double kRadius = 6;

[[nodiscard]] bool shows(const BoardKeyboardFocus *focus, const BoardFocusTarget &target, const SessionState &state);
// Paints the ring over `frame` when it shows; nothing otherwise.
void paint(QPainter &painter, const QRectF &frame, const QColor &tint, const BoardKeyboardFocus *focus,
    const std::optional<BoardFocusTarget> &target, const SessionState &state);

} // namespace BoardFocusRing

} // namespace halvery
