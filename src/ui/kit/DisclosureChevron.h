#pragma once

// The small disclosure chevron of foldable rows and group headers: the
// "chevron.right" symbol at 13 points in a 16-point wide box, turned a
// quarter down when expanded, fully transparent when not visible.

#include <QtGui/QColor>

class QPainter;
class QRectF;

namespace halvery::DisclosureChevron {

inline constexpr double kFrameWidth = 16;
inline constexpr double kSymbolSize = 13;

// Paints the chevron centred in `rect` (kFrameWidth wide) in `tint`.
void paint(QPainter &painter, const QRectF &rect, bool isExpanded, bool isVisible, const QColor &tint);

} // namespace halvery::DisclosureChevron
