/*
 * Draws the parts of a pickable option from the rects and colours passed in, keeping no state of
 * its own. The rect helpers are used by the painting here and can be called by a row's hit
 * testing, so what is drawn and what is clicked stay in the same place. Each painting function
 * restores the painter before it returns.
 */
#include "ui/board/picks/PickRowPaint.h"

#include "ui/keys/Shortcuts.h"
#include "ui/kit/Symbols.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace halvery {

namespace PickRowPaint {

namespace {

void fillRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// Scales the colour's own alpha instead of replacing it: a tint at 0.5 faded by 0.2 ends at 0.1.
QColor faded(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

QString quickSendHelp()
{
    // The parentheses are left out when the catalogue gives no text for the keys.
    const QString keys = ShortcutCatalog::display(Qt::Key_Return, ModCommand);
    return keys.isEmpty() ? QStringLiteral("Pick and send") : QStringLiteral("Pick and send (") + keys + u')';
}

QString quickSendName(const QString &answer)
{
    return QStringLiteral("Pick option ") + answer + QStringLiteral(" and send");
}

void fill(QPainter &painter, const QRectF &rect, bool isPicked, bool isHovering, const QColor &tint)
{
    // Picked wins over hovered, so hovering a picked row does not change its fill.
    if (!isPicked && !isHovering)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(painter, rect, 6, faded(tint, isPicked ? 0.2 : 0.08));
    painter.restore();
}

QRectF checkBox(const QRectF &line, double markerWidth)
{
    // Centred on the line's height: a line at 8, 4 that is 17 high, with a 32 marker, puts the box
    // at 48, 4.5.
    return { line.left() + markerWidth + 8, line.center().y() - 8, 16, 16 };
}

void leading(QPainter &painter, const QRectF &line, const Leading &l)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(l.font);
    painter.setPen(l.ink);
    painter.drawText(QRectF(line.left(), line.top(), l.markerWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
        l.glyph);
    if (l.isCheck) {
        const QRectF box = checkBox(line, l.markerWidth);
        QPainterPath path;
        // Inset by half of the 1.5 outline, so the stroke ends at the edge of the 16 point box.
        path.addRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3.5, 3.5);
        if (l.isPicked) {
            painter.fillPath(path, l.green);
            Symbols::paint(painter, box.adjusted(3, 3, -3, -3), QStringLiteral("checkmark"), Qt::white);
        } else {
            painter.setPen(QPen(l.secondary, 1.5));
            painter.drawPath(path);
        }
    }
    painter.restore();
}

QRectF arrowRect(const QRectF &rect)
{
    return { rect.right() - kArrowWidth, rect.center().y() - kArrowHeight / 2, kArrowWidth, kArrowHeight };
}

void quickSend(QPainter &painter, const QRectF &rect, bool hasCommands, bool isEnabled, const QColor &tint,
    const QColor &secondary, const QFont &font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasCommands) {
        // The insets leave a 14 by 14 symbol in the 26 by 24 part.
        const QRectF copy(rect.left(), rect.center().y() - 12, kCopyWidth, 24);
        Symbols::paint(painter, copy.adjusted(6, 5, -6, -5), QStringLiteral("doc.on.doc"), secondary);
    }
    const QRectF arrow = arrowRect(rect);
    // Dims the background and the sign together; the background falls from 0.12 to 0.054.
    const double alpha = isEnabled ? 1.0 : 0.45;
    fillRounded(painter, arrow, 6, faded(tint, 0.12 * alpha));
    painter.setFont(font);
    painter.setPen(faded(tint, alpha));
    painter.drawText(arrow, Qt::AlignCenter, QStringLiteral("\u23CE"));
    painter.restore();
}

} // namespace PickRowPaint

} // namespace halvery
