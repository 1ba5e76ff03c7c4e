/*
 * Reduces the shared board column geometry to the left and right edges that the top row and the
 * snapshot strip lay out by.
 */
#include "ui/board/pane/BoardRowColumn.h"

#include "ui/board/BoardColumns.h"
#include "ui/theme/AppLook.h"

namespace halvery {

QRectF BoardRowColumn::content(double width, bool isAlone)
{
    const BoardTypography type = BoardTypography::inPane(AppLook::current().typography(), isAlone);
    const QRectF content = BoardColumns::row(width, 0, isAlone, type).content;
    // Keeps 0 <= left <= right <= width, so the result is never negative in width; the width
    // passed in must not be negative.
    const double left = std::clamp(content.left(), 0.0, width);
    const double right = std::clamp(content.right(), left, width);
    return QRectF(left, 0, right - left, 0);
}

} // namespace halvery
