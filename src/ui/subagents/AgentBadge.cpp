/*
 * Measures and draws a one-line label in a rounded capsule. The caller places a box of the
 * measured size and passes it to paint() with the same font and text, so that the label fits.
 */
#include "ui/subagents/AgentBadge.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace halvery::AgentBadge {

QSizeF size(const QFont &font, const QString &text, double padH, double padV)
{
    const QFontMetricsF metrics(font);
    // Text extents are rounded up before the padding is added: a 30.2-wide label with padH 8 gives
    // 31 + 16 = 47.
    return QSizeF(std::ceil(metrics.horizontalAdvance(text)) + 2 * padH, std::ceil(metrics.height()) + 2 * padV);
}

void paint(QPainter &painter, const QRectF &capsule, const QString &text, const QFont &font, const QColor &fill,
    const QColor &textColor)
{
    if (capsule.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A radius of half the height turns the short sides into semicircles.
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, fill);
    painter.setFont(font);
    painter.setPen(textColor);
    painter.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace halvery::AgentBadge
