/*
 * Splits placing a popover into arithmetic and widget access: place() collects the control's
 * global rectangle, the popup's size and the screen's free area, and position() turns those into a
 * top left corner without touching a widget.
 */
#include "ui/kit/PopupPlacement.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace halvery::PopupPlacement {

QPoint position(const QRect &anchor, const QSize &size, const QRect &area, Side preferred)
{
    // std::clamp needs low <= high, so a popover larger than the area gets high raised to low and
    // sits at the left or top edge.
    const auto clampInto = [](int value, int low, int high) { return std::clamp(value, low, std::max(low, high)); };
    const int x = clampInto(anchor.center().x() - size.width() / 2, area.left(), area.right() + 1 - size.width());
    // QRect::bottom() is the last row inside, hence the + 1: a control at top 100, 20 high, gives
    // 119 + 1 + 4 = 124.
    const int below = anchor.bottom() + 1 + kGap;
    const int above = anchor.top() - kGap - size.height();
    const bool fitsBelow = below + size.height() <= area.bottom() + 1;
    const bool fitsAbove = above >= area.top();
    int y = preferred == Side::below ? below : above;
    if (preferred == Side::below ? !fitsBelow : !fitsAbove) {
        if (preferred == Side::below ? fitsAbove : fitsBelow)
            y = preferred == Side::below ? above : below;
        else
            y = area.bottom() + 1 - below >= anchor.top() - area.top() ? below : above;
    }
    // When neither side has room, this may push the popover over the control.
    return { x, clampInto(y, area.top(), area.bottom() + 1 - size.height()) };
}

void place(QWidget *popup, const QWidget *anchor, Side preferred)
{
    const QRect at(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen *screen = QGuiApplication::screenAt(at.center());
    if (!screen)
        screen = anchor->screen();
    if (!screen) {
        const int y = preferred == Side::below ? at.bottom() + 1 + kGap : at.top() - kGap - popup->height();
        popup->move(at.center().x() - popup->width() / 2, y);
        return;
    }
    popup->move(position(at, popup->size(), screen->availableGeometry(), preferred));
}

} // namespace halvery::PopupPlacement
