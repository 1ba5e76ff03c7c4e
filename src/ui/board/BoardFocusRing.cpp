/*
 * Decides whether a board element has keyboard focus and draws its ring; paint goes through shows,
 * so both follow the same test.
 */
#include "ui/board/BoardFocusRing.h"

#include "store/shell/window/BoardKeyboardFocus.h"
#include "ui/kit/FocusRing.h"

namespace halvery {

bool BoardFocusRing::shows(const BoardKeyboardFocus *focus, const BoardFocusTarget &target, const SessionState &state)
{
    // The null test comes first, so a window without a board focus shows no ring.
    return focus && focus->isFocused(state) && focus->focusedTarget() == target;
}

void BoardFocusRing::paint(QPainter &painter, const QRectF &frame, const QColor &tint, const BoardKeyboardFocus *focus,
    const std::optional<BoardFocusTarget> &target, const SessionState &state)
{
    if (target && shows(focus, *target, state))
        paintKeyboardFocusRing(painter, frame, tint, kRadius);
}

} // namespace halvery
