#pragma once

// The one chevron of the app that shows whether a foldable row is open: "chevron.right"
// at 13 points, turned a quarter turn when open, in a frame 16 points wide. An invisible
// chevron draws nothing but keeps its room, so titles beside it stay aligned. Rows paint
// it (it is not read by accessibility tools; the row's control toggles).

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

namespace halvery::DisclosureChevron {

inline constexpr qreal kFrameWidth = 16;
inline constexpr qreal kSymbolSize = 13;

// Paints the chevron centred in `frame` (a frame kFrameWidth wide, as tall as the row).
void paint(QPainter &painter, const QRectF &frame, bool isExpanded, bool isVisible, const QColor &tint);

} // namespace halvery::DisclosureChevron
