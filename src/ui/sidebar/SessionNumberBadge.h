#pragma once

// The number badge a session row shows while Ctrl is held: a key chip (the
// text in the key-hint font, 6 points of padding across and 1 down, on the
// disclosure fill in a rounded rectangle of radius 6) holding the number.
// The session list's painted rows draw it.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

class QPainter;

namespace halvery {

namespace KeyChip {
inline constexpr double kPaddingX = 6;
inline constexpr double kPaddingY = 1;
inline constexpr double kRadius = 6;
// The chip's size around `text`.
[[nodiscard]] QSizeF size(const QString &text);
// Paints the chip centred in `rect` at its own size.
void paint(QPainter &painter, const QRectF &rect, const QString &text);
} // namespace KeyChip

} // namespace halvery
