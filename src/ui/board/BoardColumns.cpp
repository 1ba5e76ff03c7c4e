/*
 * Turns a pane's size into the board column's frame: contentWidth gives the widest column,
 * centered fits it to the pane, and row reuses centered on a widened pane.
 */
#include "ui/board/BoardColumns.h"

#include <algorithm>

namespace halvery {

double BoardColumnLayout::contentWidth(bool isAlone, const BoardTypography &boardType, double extraHorizontal)
{
    const AppTypography &t = boardType.typography;
    if (isAlone)
        return BoardTypography::aloneBodySize(t) * (390.0 / 7.0) + 20.0;
    const double b = boardType.bodySize();
    const double measure = boardType.measureOverride ? *boardType.measureOverride : b * (128.0 / 3.0);
    return extraHorizontal + 1.5 * b + 8 + measure;
}

BoardColumnFrame BoardColumns::centered(double paneWidth, double height, bool isAlone, const BoardTypography &boardType,
    double extraHorizontal, const std::optional<QString> &reportsAs)
{
    const double outer = isAlone ? 6 : 0;
    const double width = BoardColumnLayout::contentWidth(isAlone, boardType, extraHorizontal);
    // Alone in a 600-point pane with a width of 800, this gives min(800, 588) = 588 at x 6; a pane
    // under 12 points gives 0.
    const double column = std::max(0.0, std::min(width, paneWidth - 2 * outer));
    const QRectF columnRect((paneWidth - column) / 2, 0, column, height);
    const double inner = isAlone && reportsAs ? 10 : 0;
    const QRectF content = columnRect.adjusted(inner, 0, -inner, 0);
    // Inner padding wider than the column would make a negative width, so the content becomes an
    // empty rectangle at the centre.
    return { content.width() > 0 ? content : QRectF(columnRect.center().x(), 0, 0, height), columnRect, reportsAs };
}

BoardColumnFrame BoardColumns::row(
    double paneWidth, double height, bool isAlone, const BoardTypography &boardType, const std::optional<QString> &reportsAs)
{
    if (!isAlone)
        return centered(paneWidth, height, false, boardType, 0, reportsAs);
    // Shifting by half of the added 32 keeps the pane's centre: a 600-point pane with width 800
    // gives a column from -10 to 610.
    BoardColumnFrame frame = centered(paneWidth + 32, height, true, boardType, 0, reportsAs);
    frame.content.translate(-16, 0);
    frame.column.translate(-16, 0);
    return frame;
}

} // namespace halvery
