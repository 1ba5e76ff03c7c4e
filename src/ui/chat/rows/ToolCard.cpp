/*
 * Gives a chat card its content insets and paints its rounded background and border.
 */
#include "ui/chat/rows/ToolCard.h"

#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery::ToolCard {

QMarginsF insets(bool isSingleLine)
{
    return { kSideInset, kTopInset, kSideInset, isSingleLine ? kSingleLineBottomInset : kBottomInset };
}

void paint(QPainter &painter, const QRectF &card, bool isDark)
{
    // The render hint, pen and brush set below last until restore(), so the caller's painter state
    // is kept.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    painter.fillPath(shape, AppPalette::color(PaletteColor::disclosureFill, isDark));
    // Stroked inside the edge: half the line width in from the card's bounds.
    const qreal half = kBorderWidth / 2;
    const QRectF inner = card.adjusted(half, half, -half, -half);
    painter.setPen(QPen(AppPalette::color(PaletteColor::disclosureBorder, isDark), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half, from 10 to 9.5, so the border's outer edge follows the
    // curve of the fill.
    painter.drawRoundedRect(inner, kRadius - half, kRadius - half);
    painter.restore();
}

} // namespace halvery::ToolCard
