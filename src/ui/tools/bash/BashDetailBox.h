#pragma once

// The shaded box of Bash details (10 points in at the sides, 6 at top and bottom, the code
// fill, corner radius 6) and its copy button in the top trailing corner, shown while the
// pointer is over the box or the button has the focus.

#include <QtCore/QRectF>

class QPainter;

namespace halvery::BashDetailBox {

inline constexpr double kSideInset = 10;
inline constexpr double kTopInset = 6;
inline constexpr double kCopySize = 20;

void paint(QPainter &painter, const QRectF &box, bool isDark);
// The copy button's frame in a box.
[[nodiscard]] QRectF copyFrame(const QRectF &box);
// A check mark in place of the copy symbol while a copy is confirmed.
void paintCopy(QPainter &painter, const QRectF &frame, bool isDark, bool isHovered, bool isCopied = false);

} // namespace halvery::BashDetailBox
