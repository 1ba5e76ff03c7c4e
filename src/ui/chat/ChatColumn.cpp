/*
 * Computes where the chat's text column lies, for a single cell and for the whole pane. Both take
 * the scaled body size times a fixed ratio as the widest column, cap it at the room between the
 * margins and centre it.
 */
#include "ui/chat/ChatColumn.h"

#include <algorithm>

namespace halvery::ChatColumn {

namespace {
double baseOf(const AppTypography &typography)
{
    return typography.baseSize > 0 ? typography.baseSize : AppTypography::defaultBodySize;
}
} // namespace

double bodySize(const AppTypography &typography)
{
    const double product = baseOf(typography) * typography.dynamicScale;
    return product > 0 ? product : AppTypography::defaultBodySize;
}

double maxWidth(const AppTypography &typography)
{
    return bodySize(typography) * kWidthPerPoint;
}

QRectF contentBand(double cellWidth, const AppTypography &typography)
{
    const double available = std::max(0.0, cellWidth - 2 * kSideMargin);
    const double width = std::min(maxWidth(typography), available);
    // At 14 points a 1000-wide cell has 968 available, so the 780 column starts at 16 + 94 = 110.
    return QRectF(kSideMargin + (available - width) * 0.5, 0, width, 0);
}

Span span(double paneMinX, double paneWidth, double paneWindowMinX, const AppTypography &typography)
{
    double available = paneWidth - 2 * kSideMargin;
    // Written as a negation so that a NaN width becomes 0 too.
    if (!(available > 0))
        available = 0;
    const double width = std::min(baseOf(typography) * typography.dynamicScale * kWidthPerPoint, available);
    Span result;
    result.span.minX = paneMinX + kSideMargin + (available - width) * 0.5;
    result.span.width = width;
    result.windowMinX = paneWindowMinX + (result.span.minX - paneMinX) - 10;
    result.windowWidth = width + 20;
    return result;
}

} // namespace halvery::ChatColumn
