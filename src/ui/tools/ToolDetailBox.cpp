/*
 * Fills a rounded box in the code colour, and on request leaves the painter clipped to it.
 */
#include "ui/tools/ToolDetailBox.h"

#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery::ToolDetailBox {

void paint(QPainter &painter, const QRectF &box, bool isDark, bool clip)
{
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, AppPalette::color(PaletteColor::codeFill, isDark));
    // Intersecting keeps a clip the caller has already set, so later drawing stays inside both
    // shapes.
    if (clip)
        painter.setClipPath(path, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

} // namespace halvery::ToolDetailBox
