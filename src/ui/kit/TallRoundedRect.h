#pragma once

// A rounded rectangle painted as QPainter::drawRoundedRect paints it, pixel
// for pixel, for tall shapes (an overlay scroll thumb, a form's panel). The
// raster engine hands the rows of a tall antialiased fill to worker threads,
// a task for every 64 rows, and waits for them: for a thin thumb or a
// translucent panel the hand-over costs far more than the pixels. The rows
// between the rounded ends of such a shape are all alike, so one of them is
// painted once and repeated, and each end is painted clipped to its rows.
// Anything else (a scaled painter, a clip, a gradient, a short shape) is
// painted the plain way.

#include <QtCore/QtGlobal>

class QPainter;
class QRectF;

namespace halvery {

// Paints `rect` rounded by `radius` with the painter's pen and brush.
void paintTallRoundedRect(QPainter &p, const QRectF &rect, qreal radius);

} // namespace halvery
