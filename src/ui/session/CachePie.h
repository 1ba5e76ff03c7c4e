#pragma once

// The prompt-cache pie: a 1-pt circle outline and, unless the cache
// expired, a wedge of the fraction left that ends at twelve o'clock, its
// leading edge sweeping clockwise towards it as time passes.

#include <QtGui/QColor>
#include <QtGui/QPainterPath>

class QPainter;

namespace halvery::CachePie {

// The wedge for `fraction` (clamped to 0 … 1) in `rect`; empty at 0.
[[nodiscard]] QPainterPath wedge(const QRectF &rect, double fraction);
void paint(QPainter &painter, const QRectF &rect, double fractionLeft, bool isExpired, const QColor &color);

} // namespace halvery::CachePie
