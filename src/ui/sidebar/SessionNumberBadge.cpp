/*
 * Measures and draws a key chip; paint takes its box from size, so room reserved with size fits
 * what is drawn.
 */
#include "ui/sidebar/SessionNumberBadge.h"

#include "ui/kit/KitButton.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

namespace KeyChip {

QSizeF size(const QString &text)
{
    // Padding counts on both sides: text 8 wide and 15 high gives a chip of 20 by 17.
    const QFontMetricsF metrics(KeyHintText::hintFont());
    return { metrics.horizontalAdvance(text) + 2 * kPaddingX, metrics.height() + 2 * kPaddingY };
}

void paint(QPainter &painter, const QRectF &rect, const QString &text)
{
    const QSizeF chip = size(text);
    // Only the centre of `rect` matters, so a chip larger than `rect` extends past it evenly.
    const QRectF box(
        rect.center().x() - chip.width() / 2, rect.center().y() - chip.height() / 2, chip.width(), chip.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(path, AppPalette::color(PaletteColor::disclosureFill));
    painter.setFont(KeyHintText::hintFont());
    painter.setPen(AppPalette::system(SystemColor::tertiaryLabel).resolve());
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

} // namespace KeyChip

} // namespace halvery
