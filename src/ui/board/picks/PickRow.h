#pragma once

// A pickable list item drawn as a row of its own (an option that stands
// outside flowed text: it carries threads, or a passage request waits under
// it): 8 points of padding at each side, the marker with a check box for check
// items, the pick area with the option's text and its own body lines (laid
// out as the block lays out its rows, without threads), and the quick send at
// the trailing edge. A click in the pick area or on the check box toggles the pick
// (the composer then takes the focus); the marker and the padding do not.
// Hover tints the row through the element's hovered option line.

#include "store/board/BoardRows.h"
#include "ui/board/flow/BoardFlowView.h"

#include <QtCore/QPointF>

namespace halvery {

struct BoardBlockPaint;

namespace PickRow {

inline constexpr double kPadding = 8;
inline constexpr double kSpacing = 8;
inline constexpr double kPlainMarkerWidth = 32;

// Lays the row out at `origin`, `width` wide (the item's indent already taken); its height.
double layOut(BoardBlockPaint &paint, BoardFlowView::LayoutCache &cache, QPointF origin, double width,
    const BoardRow &row, const ListItem &item, const BoardFlowView::RowLayOut &layOutRow = {});

} // namespace PickRow

} // namespace halvery
