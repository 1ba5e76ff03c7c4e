#pragma once

// The chat's reading column: a text column at most 780 points wide at a 14-point body
// size, scaling with the body size, with 16 points of side margin, centred in the pane.
// Cells lay their content out in it and the session screen lines the composer up with
// the span the chat pane reports.

#include "ui/shell/ShellViewFactories.h"
#include "ui/theme/AppTypography.h"

#include <QtCore/QRectF>

namespace halvery::ChatColumn {

inline constexpr double kSideMargin = 16;
inline constexpr double kWidthPerPoint = 55.714285714285715; // 780 / 14
inline constexpr double kCellVerticalPadding = 6;

// The body size the column scales with: the base size (13 when not positive) times the
// scale; a product that is not positive gives 13.
[[nodiscard]] double bodySize(const AppTypography &typography);

// The widest the column's content gets.
[[nodiscard]] double maxWidth(const AppTypography &typography);

// The content's horizontal band inside a cell `cellWidth` wide: at most maxWidth(),
// centred, 16 points from either edge (zero wide in a cell narrower than 32 points).
[[nodiscard]] QRectF contentBand(double cellWidth, const AppTypography &typography);

// Where the text column of a pane at `paneMinX`, `paneWidth` lies. The span takes the
// base size (13 when not positive) times the scale, without the column's fallback.
struct Span
{
    ChatColumnSpan span;
    // The column box in window coordinates: the text column widened by 10 points on each
    // side, given the pane's left edge in the window.
    double windowMinX = 0;
    double windowWidth = 0;
    bool operator==(const Span &) const = default;
};
[[nodiscard]] Span span(double paneMinX, double paneWidth, double paneWindowMinX, const AppTypography &typography);

} // namespace halvery::ChatColumn
