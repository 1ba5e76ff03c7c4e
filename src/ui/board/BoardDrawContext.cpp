/*
 * Paints the highlight of a changed row as two rounded fills, a faint amber box and a solid bar,
 * both laid out from the one rectangle changedRegionRect gives.
 */
#include "ui/board/BoardDrawContext.h"

#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

QColor BoardDrawContext::changedTint(bool isDark)
{
    QColor tint = AppPalette::color(PaletteColor::amber, isDark);
    tint.setAlphaF(0.09f);
    return tint;
}

QColor BoardDrawContext::changedBar(bool isDark)
{
    return AppPalette::color(PaletteColor::amber, isDark);
}

QRectF changedRegionRect(const QRectF &content)
{
    return content.adjusted(-6, -2, 6, 2);
}

void paintChangedRegion(QPainter &painter, const QRectF &content, bool isDark)
{
    const QRectF box = changedRegionRect(content);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath fill;
    fill.addRoundedRect(box, 3, 3);
    painter.fillPath(fill, BoardDrawContext::changedTint(isDark));
    QPainterPath bar;
    // The bar lies inside the box: content at (10, 10) sized 100 × 20 gives a box at (4, 8) sized
    // 112 × 24 and a bar from x 4 to 6.
    bar.addRoundedRect(QRectF(box.left(), box.top(), 2, box.height()), 1, 1);
    painter.fillPath(bar, BoardDrawContext::changedBar(isDark));
    painter.restore();
}

} // namespace halvery
