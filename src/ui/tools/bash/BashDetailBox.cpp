/*
 * Draws the shaded box and its copy button without keeping any state. copyFrame() is the one place
 * that positions the button, so its drawing and its click area agree.
 */
#include "ui/tools/bash/BashDetailBox.h"

#include "ui/kit/Symbols.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery::BashDetailBox {

void paint(QPainter &painter, const QRectF &box, bool isDark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    painter.fillPath(path, AppPalette::color(PaletteColor::codeFill, isDark));
    painter.restore();
}

QRectF copyFrame(const QRectF &box)
{
    // A box from 0,0 that is 200 wide puts the 20-point button at x 176 and y 4.
    return QRectF(box.right() - kCopySize - 4, box.top() + 4, kCopySize, kCopySize);
}

void paintCopy(QPainter &painter, const QRectF &frame, bool isDark, bool isHovered, bool isCopied)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(frame, 5, 5);
    // Hover changes only the fill and a confirmed copy only the symbol, so both can show together.
    painter.fillPath(path, AppPalette::color(isHovered ? PaletteColor::pressedFill : PaletteColor::cardFill, isDark));
    Symbols::paint(painter, frame.adjusted(4, 4, -4, -4),
        isCopied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
        AppPalette::system(SystemColor::secondaryLabel, isDark));
    painter.restore();
}

} // namespace halvery::BashDetailBox
