#pragma once

// Scaling a large image down on the calling thread alone. Qt's smooth
// scaling of a large image splits the work into jobs on Qt's global thread
// pool and waits for them; the GUI thread's own paints are split onto that
// same pool, so a worker scaling a photo there made the GUI thread's next
// paint wait behind it. A large source is first averaged over whole-pixel
// boxes here, and only a small image is left to Qt.

#include <QtCore/QRect>
#include <QtGui/QImage>

namespace halvery::ImageScaling {

// The pixels of `area` (within `image`) averaged over boxes of `factor` x
// `factor` (a last partial box dropped): premultiplied ARGB32, or RGB32 for
// a source without alpha. A null image when it cannot be made.
[[nodiscard]] QImage boxReduced(const QImage &image, QRect area, int factor);

// The centre square of `image` scaled to `side` pixels square.
[[nodiscard]] QImage squareThumbnail(const QImage &image, int side);

} // namespace halvery::ImageScaling
