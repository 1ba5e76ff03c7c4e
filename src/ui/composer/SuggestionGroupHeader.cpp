/*
 * Measures and paints a one-line caption; paint() centres its texts in the box that height()
 * computes, so both take their fonts from the same two helpers.
 */
#include "ui/composer/SuggestionGroupHeader.h"

#include "ui/kit/DisclosureChevron.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace halvery {

namespace {

QFont titleFont()
{
    return appFont(TextStyle::caption, FontWeight::semibold);
}

QFont countFont()
{
    return appFont(TextStyle::callout);
}

} // namespace

// The chevron and the count add to the height only when there is a fold, so a plain caption is as
// tall as its own font. The result is rounded up: 14.2 gives 15.
double SuggestionGroupHeader::height() const
{
    double h = QFontMetricsF(titleFont()).height();
    if (fold)
        h = std::max({ h, QFontMetricsF(countFont()).height(), DisclosureChevron::kSymbolSize });
    return std::ceil(h);
}

void SuggestionGroupHeader::paint(QPainter &painter, QPointF origin, double width, bool isDark) const
{
    const double h = height();
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, isDark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRectF(origin, QSizeF(width, h)));
    double x = origin.x();
    if (fold) {
        DisclosureChevron::paint(painter, QRectF(x, origin.y(), DisclosureChevron::kFrameWidth, h), fold->isOpen, true,
            AppPalette::system(SystemColor::tertiaryLabel, isDark));
        // x is the left edge of whatever comes next. drawCentred captures it by reference and
        // moves it on, so the order of the calls is the order on screen.
        x += DisclosureChevron::kFrameWidth + kSpacing;
    }
    // Texts centred vertically in the header.
    const auto drawCentred = [&](const QString &text, const QFont &font) {
        const QFontMetricsF metrics(font);
        const double baseline = origin.y() + (h - metrics.height()) / 2 + metrics.ascent();
        // A text gets what is left up to the right edge: starting 20 into a header 60 wide, it is
        // elided at 40. Zero is the floor, as the chevron alone may pass a narrow edge.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, origin.x() + width - x));
        painter.setFont(font);
        painter.setPen(secondary);
        painter.drawText(QPointF(x, baseline), shown);
        x += metrics.horizontalAdvance(shown) + kSpacing;
    };
    drawCentred(title, titleFont());
    if (fold)
        drawCentred(QString::number(fold->count), countFont());
    painter.restore();
}

} // namespace halvery
