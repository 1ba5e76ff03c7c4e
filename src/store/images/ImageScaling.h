#pragma once

// Scaling a large image down on the calling thread alone. Qt's smooth
// scaling of a large image splits the work into jobs on Qt's global thread
// pool and waits for them; the GUI thread's own paints are split onto that
// same pool, so a worker scaling a photo there made the GUI thread's next
// paint wait behind it. Here each target pixel is the average of the source
// pixels it covers (partly covered ones by their share), as a smooth scale
// down is, worked out on this thread.

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>

namespace halvery::ImageScaling {

// The pixels of `area` (within `image`) scaled to `size`: ARGB32 (averaged
// premultiplied), or RGB32 for a source without alpha. A null image when it cannot
// be made. Meant for shrinking; a larger size repeats pixels.
[[nodiscard]] QImage scaledDown(const QImage &image, QRect area, QSize size);

// The centre square of `image` scaled to `side` pixels square.
[[nodiscard]] QImage squareThumbnail(const QImage &image, int side);

} // namespace halvery::ImageScaling
