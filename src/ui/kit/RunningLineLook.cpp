/*
 * Measures and paints a small text button without keeping any state of its own. The caller passes
 * everything in, including the clock, and has to repaint with a new nowMs for the spinner to turn.
 */
#include "ui/kit/RunningLineLook.h"

#include "ui/kit/KitButton.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace halvery::RunningLineLook {

QSizeF size(const QString &title, const QFont &font, bool isWorking)
{
    const QFontMetricsF metrics(font);
    // Rounds up so fractional metrics don't clip the title: a font height of 14.2 gives 17, and a
    // title 40.3 wide gives 47. While working the width is 16 whatever the title, but the height
    // stays the same.
    const double height = std::ceil(metrics.height()) + 2;
    if (isWorking)
        return QSizeF(kSpinner + 2 * kPadding, height);
    return QSizeF(std::ceil(metrics.horizontalAdvance(title)) + 2 * kPadding, height);
}

void paint(QPainter &painter, const QRectF &rect, const QString &title, const QFont &font, const QColor &color,
    const State &state)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (state.isWorking) {
        // An inset of 1 leaves room for the 1.4 pen, which reaches 0.7 beyond the ring.
        const QRectF ring(
            rect.center().x() - kSpinner / 2 + 1, rect.center().y() - kSpinner / 2 + 1, kSpinner - 2, kSpinner - 2);
        painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, anticlockwise, so the negated start turns
        // the arc clockwise, once a second. At 1250 ms, 450 degrees wraps to 90, giving 1440.
        // Wrapping before the cast keeps a large clock value within int.
        const int start = int(std::fmod(state.nowMs / 1000.0 * 360.0, 360.0) * 16);
        painter.drawArc(ring, -start, 270 * 16);
        painter.restore();
        return;
    }
    if (KitButton::showsPressedFill(KitButton::Look::line, state.isEnabled, state.isPressed)
        || (state.isEnabled && state.isHovered)) {
        QPainterPath path;
        path.addRoundedRect(rect, 4, 4);
        painter.fillPath(path,
            AppPalette::color(state.isPressed ? PaletteColor::pressedFill : PaletteColor::rowHover, state.isDark));
    }
    if (state.isFocused) {
        painter.setPen(QPen(AppPalette::color(PaletteColor::accentBlue, state.isDark), 1.5));
        painter.drawRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
    // Scales the colour's own alpha, so a translucent colour stays translucent: 0.8 at a label
    // opacity of 0.5 gives 0.4.
    QColor ink = color;
    ink.setAlphaF(
        float(ink.alphaF() * KitButton::labelOpacity(KitButton::Look::line, state.isEnabled, state.isPressed)));
    painter.setPen(ink);
    painter.setFont(font);
    painter.drawText(rect.adjusted(kPadding, 0, -kPadding, 0), Qt::AlignCenter | Qt::TextSingleLine, title);
    painter.restore();
}

} // namespace halvery::RunningLineLook
