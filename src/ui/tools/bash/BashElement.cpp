/*
 * Supplies the style and the button handling that painted Bash elements share. buttonAt() and
 * activate() both work from a fresh buttons() list, so an index is good only while that list keeps
 * its order.
 */
#include "ui/tools/bash/BashElement.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

QFont BashViewStyle::font(TextStyle style, std::optional<FontWeight> weight) const
{
    return typography.font(style, weight);
}

QFont BashViewStyle::codeFont(TextStyle style) const
{
    return typography.font(style, std::nullopt, FontDesign::monospaced);
}

BashTextColors BashViewStyle::colors() const
{
    return BashTextColors::make(isDark, accent);
}

// findHighlight isn't taken from the look and keeps its default value.
BashViewStyle BashViewStyle::current()
{
    const AppLook &look = AppLook::current();
    BashViewStyle style;
    style.isDark = look.isDark();
    style.accent = look.accent();
    style.typography = look.typography();
    return style;
}

int BashElement::buttonAt(QPointF point) const
{
    const QList<Button> all = buttons();
    for (int i = 0; i < all.size(); ++i) {
        // Where areas overlap, the first in the list wins.
        if (all[i].rect.contains(point))
            return i;
    }
    return -1;
}

bool BashElement::activate(int index) const
{
    // The local list keeps the action alive while it runs, even if it changes the element.
    const QList<Button> all = buttons();
    if (index < 0 || index >= all.size() || !all[index].action)
        return false;
    all[index].action();
    return true;
}

void BashElement::paintButtonState(QPainter &painter, QPointF origin, int index, const QRectF &rect) const
{
    if (index != hoveredButton && index != focusedButton)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.translated(origin);
    // The fill comes before the focus ring, so a button that is hovered and focused shows both.
    if (index == hoveredButton) {
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        painter.fillPath(path, AppPalette::color(PaletteColor::rowHover, m_style.isDark));
    }
    if (index == focusedButton) {
        painter.setPen(QPen(m_style.colors().accent, 1.5));
        // Moved in by half the 1.5 pen width, so the ring stays inside the button's rectangle.
        painter.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
    painter.restore();
}

} // namespace halvery
