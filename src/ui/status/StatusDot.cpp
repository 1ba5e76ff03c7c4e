/*
 * Sizes and paints a status mark in one of two ways: a circle of fixed diameter drawn directly, or
 * a symbol scaled from the caption font and handed to Symbols. size() and paint() work out the
 * symbol's side with the same formula, so the two must change together.
 */
#include "ui/status/StatusDot.h"

#include "ui/kit/Symbols.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace halvery {

QString StatusDot::glyphSymbol() const
{
    // A set symbol wins over isHollow, which then affects only the colour chosen in paint().
    if (symbol)
        return *symbol;
    return isHollow ? QStringLiteral("circle") : QStringLiteral("circle.fill");
}

QSizeF StatusDot::size(const QFont &captionTwo) const
{
    if (style == Style::dot)
        return { kDiameter, kDiameter };
    const QFontMetricsF metrics(captionTwo);
    const double side = std::ceil(metrics.capHeight() + 2);
    return { side, std::ceil(metrics.height()) };
}

void StatusDot::paint(QPainter &painter, const QRectF &rect, const QFont &captionTwo, const QColor &tertiary) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style == Style::dot) {
        const QRectF box(rect.center().x() - kDiameter / 2, rect.center().y() - kDiameter / 2, kDiameter, kDiameter);
        if (isHollow) {
            // The ring's stroke sits inside the dot's bounds.
            const double inset = kRingWidth / 2;
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(color, kRingWidth));
            // The stroke straddles its path, so the path is 8 - 1.2 = 6.8 across and the outer
            // edge lands on the 8-point box.
            painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(box);
        }
    } else {
        const QFontMetricsF metrics(captionTwo);
        const double side = std::ceil(metrics.capHeight() + 2);
        // Sits on the text baseline: its bottom at the baseline of a line centred in rect.
        const double baseline = rect.center().y() - metrics.height() / 2 + metrics.ascent();
        // The box ends one point below the baseline. With a cap height of 7 the side is 9, so it
        // reaches from 8 above the baseline to 1 below: the capitals plus a point either way.
        const QRectF box(rect.center().x() - side / 2, baseline - side + 1, side, side);
        Symbols::paint(painter, box, glyphSymbol(), isHollow ? tertiary : color);
    }
    painter.restore();
}

} // namespace halvery
