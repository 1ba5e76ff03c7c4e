#include "ui/kit/DisclosureChevron.h"

#include "ui/kit/Symbols.h"

#include <QtGui/QPainter>

namespace halvery::DisclosureChevron {

void paint(QPainter &painter, const QRectF &rect, bool isExpanded, bool isVisible, const QColor &tint)
{
    if (!isVisible)
        return;
    // The symbol's own box is narrower than its point size.
    const double side = kSymbolSize * 0.75;
    painter.save();
    painter.translate(rect.center());
    if (isExpanded)
        painter.rotate(90);
    Symbols::paint(painter, QRectF(-side / 2, -side / 2, side, side), QStringLiteral("chevron.right"), tint);
    painter.restore();
}

} // namespace halvery::DisclosureChevron
