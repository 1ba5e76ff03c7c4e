/*
 * Draws the pie as an outline plus a filled wedge, with the shape built separately from the
 * painting.
 */
#include "ui/session/CachePie.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace halvery::CachePie {

QPainterPath wedge(const QRectF &rect, double fraction)
{
    QPainterPath path;
    // NaN is caught first because std::clamp would let it through. A fraction of 0.25 sweeps 90
    // degrees from twelve back to nine o'clock.
    fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    if (fraction <= 0)
        return path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    const QPointF centre = rect.center();
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    path.moveTo(centre);
    // From twelve o'clock counter-clockwise by the fraction: the sector that
    // ends at twelve o'clock going clockwise (Qt's angles run counter-clockwise).
    path.arcTo(circle, 90.0, fraction * 360.0);
    path.closeSubpath();
    return path;
}

void paint(QPainter &painter, const QRectF &rect, double fractionLeft, bool isExpired, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-unit inset keeps the 1-wide stroke, centred on its path, inside `rect`.
    painter.drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    if (!isExpired) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(wedge(rect, fractionLeft));
    }
    // Gives the caller back its pen, brush and render hints.
    painter.restore();
}

} // namespace halvery::CachePie
