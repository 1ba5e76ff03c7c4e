/*
 * Paints one symbol for both states of a foldable row, turning the painter rather than choosing a
 * second image.
 */
#include "ui/tools/DisclosureChevron.h"

#include "ui/kit/Symbols.h"

#include <QtGui/QPainter>

namespace halvery::DisclosureChevron {

void paint(QPainter &painter, const QRectF &frame, bool isExpanded, bool isVisible, const QColor &tint)
{
    if (!isVisible)
        return;
    painter.save();
    // With the origin at the frame's centre, the quarter turn leaves the symbol centred.
    painter.translate(frame.center());
    if (isExpanded)
        painter.rotate(90);
    const qreal half = kSymbolSize / 2;
    Symbols::paint(painter, QRectF(-half, -half, kSymbolSize, kSymbolSize), QStringLiteral("chevron.right"), tint);
    painter.restore();
}

} // namespace halvery::DisclosureChevron
