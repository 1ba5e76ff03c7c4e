/*
 * Paints a footer symbol with the dimming rules of KitButton's glyph look, and takes its help text
 * from the ButtonHelp case.
 */
#include "ui/kit/FooterGlyphButton.h"

#include "ui/kit/KitButton.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>

namespace halvery {

QString FooterGlyphButton::helpText() const
{
    return ButtonHelpText::help(help);
}

void FooterGlyphButton::paint(QPainter &painter, const QRectF &frame, bool isEnabled, bool isPressed, bool isDark) const
{
    painter.save();
    // Multiplied in, so a fade the caller has already set stays: 0.5 with a held button gives
    // 0.25.
    painter.setOpacity(painter.opacity() * KitButton::labelOpacity(KitButton::Look::glyph, isEnabled, isPressed));
    const QRectF glyph(frame.center() - QPointF(kGlyphSize / 2, kGlyphSize / 2), QSizeF(kGlyphSize, kGlyphSize));
    Symbols::paint(painter, glyph, systemImage, AppPalette::system(SystemColor::secondaryLabel, isDark));
    painter.restore();
}

} // namespace halvery
