/*
 * Strokes the ring wholly inside the given frame and leaves the painter's state as it was.
 */
#include "ui/kit/FocusRing.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

namespace halvery {

void paintKeyboardFocusRing(QPainter &painter, const QRectF &frame, const QColor &tint, double radius)
{
    constexpr double kWidth = 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(tint, kWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke straddles its path, so half of its width goes inwards; a radius of 6 becomes 5
    // along the path.
    const double inset = kWidth / 2;
    painter.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter.restore();
}

} // namespace halvery
