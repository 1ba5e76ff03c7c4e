#pragma once

// The keyboard focus ring of painted rows: a rounded rectangle stroked 2
// points wide along the inside of the element's frame, in the tint colour.

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

namespace halvery {

void paintKeyboardFocusRing(QPainter &painter, const QRectF &frame, const QColor &tint, double radius);

} // namespace halvery
