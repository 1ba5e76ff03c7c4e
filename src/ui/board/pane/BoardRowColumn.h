#pragma once

// The board's row column as the pane's rows (the top row, the snapshot strip)
// lay out in it: the centred board column at the current look's text size,
// reaching 16 points further on each side when the board is alone.

#include <QtCore/QRectF>

namespace halvery {

namespace BoardRowColumn {

// The content's left and right edges within a width (top and height 0).
[[nodiscard]] QRectF content(double width, bool isAlone);

} // namespace BoardRowColumn

} // namespace halvery
