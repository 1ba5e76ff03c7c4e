#pragma once

// The icon-only footer button (the copy, branch and rewind buttons under an
// agent reply): a symbol at 13 points with 4 points around it, in the
// secondary colour, its title read as its accessible name and its hover help
// that of a ButtonHelp case. It is painted by the list whose row shows it,
// which keeps its hover, press and keyboard focus, and looks as the kit's
// glyph buttons do: the symbol dims to half while the button is held and is
// drawn at 0.45 while it is disabled. A hover effect is the painting list's
// own.

#include "ui/kit/ButtonHelp.h"

#include <QtCore/QRectF>
#include <QtCore/QString>

class QPainter;

namespace halvery {

struct FooterGlyphButton
{
    static constexpr double kGlyphSize = 13;
    static constexpr double kPadding = 4;
    static constexpr double kSide = kGlyphSize + 2 * kPadding;

    QString label;
    QString systemImage;
    ButtonHelp help = ButtonHelp::copyReply;

    // The hover help, with the case's shortcut when it has one.
    [[nodiscard]] QString helpText() const;
    // The symbol centred in `frame` (kSide square).
    void paint(QPainter &painter, const QRectF &frame, bool isEnabled, bool isPressed, bool isDark) const;

    bool operator==(const FooterGlyphButton &) const = default;
};

} // namespace halvery
