#include "ui/kit/TallRoundedRect.h"

#include "ui/kit/WholePixelShift.h"

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>

#include <cmath>
#include <cstring>

namespace halvery {

namespace {

// The engine hands out a fill of 96 spans or more (about 32 rows of a
// rounded shape); below a few alike rows the plain way costs less.
constexpr int kMinimumMiddleRows = 8;
// The middle is blended a band of this many rows at a time.
constexpr int kBandRows = 32;

} // namespace

void paintTallRoundedRect(QPainter &p, const QRectF &rect, qreal radius)
{
    const QPen pen = p.pen();
    const QBrush brush = p.brush();
    const bool stroked = pen.style() != Qt::NoPen;
    const bool filled = brush.style() != Qt::NoBrush;
    // How far the pen reaches beyond the outline, and the rows the rounded
    // ends touch, a pixel to spare on each side for the antialiasing.
    const qreal reach = stroked ? std::max<qreal>(pen.widthF(), 1) / 2 : 0;
    const int first = int(std::floor(rect.top() - reach)) - 1;
    const int last = int(std::ceil(rect.bottom() + reach)) + 1; // one past
    const int endRows = int(std::ceil(radius + reach)) + 3;
    const int middleTop = first + endRows;
    const int middleBottom = last - endRows; // one past
    const bool plain = !p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster
        || !isWholePixelShift(p.deviceTransform()) || p.hasClipping() || p.opacity() != 1.0
        || p.compositionMode() != QPainter::CompositionMode_SourceOver || (filled && brush.style() != Qt::SolidPattern)
        || (stroked && pen.style() != Qt::SolidLine) || (stroked && pen.brush().style() != Qt::SolidPattern)
        || middleBottom - middleTop < kMinimumMiddleRows || rect.width() < 2 * radius;
    if (plain) {
        p.drawRoundedRect(rect, radius, radius);
        return;
    }
    const int left = int(std::floor(rect.left() - reach)) - 1;
    const int width = int(std::ceil(rect.right() + reach)) + 1 - left;
    p.save();
    // The ends, each clipped to its own rows: only those rows are filled. A
    // row's coverage comes from the edges that cross it, so each end is the
    // end of a short shape of the same width whose far end lies outside the
    // rows kept: the rasterizer walks a few dozen rows, not the whole height.
    const qreal shortHeight
        = std::ceil(std::max(middleTop - rect.top(), rect.bottom() - middleBottom) + radius + reach) + 2;
    const bool shortEnds = shortHeight < rect.height();
    p.setClipRect(QRect(left, first, width, middleTop - first));
    p.drawRoundedRect(shortEnds ? QRectF(rect.left(), rect.top(), rect.width(), shortHeight) : rect, radius, radius);
    p.setClipRect(QRect(left, middleBottom, width, last - middleBottom));
    p.drawRoundedRect(
        shortEnds ? QRectF(rect.left(), rect.bottom() - shortHeight, rect.width(), shortHeight) : rect, radius, radius);
    p.setClipping(false);
    // The middle: one row of the fill, then one of the outline, each painted
    // as the whole shape would paint it there and repeated down the middle
    // (fill and outline apart, so they blend over the background in turn).
    // The row is copied into a band of rows blended as it stands (no
    // scaling), and only the stretches of the row that paint something.
    const int rows = middleBottom - middleTop;
    const int bandRows = std::min(rows, kBandRows);
    for (const bool outline : { false, true }) {
        if (outline ? !stroked : !filled)
            continue;
        QImage row(width, 1, QImage::Format_ARGB32_Premultiplied);
        row.fill(Qt::transparent);
        QPainter rp(&row);
        rp.setRenderHints(p.renderHints());
        rp.setPen(outline ? pen : QPen(Qt::NoPen));
        rp.setBrush(outline ? QBrush(Qt::NoBrush) : brush);
        rp.translate(-left, -middleTop);
        rp.drawRoundedRect(rect, radius, radius);
        rp.end();
        QImage band(width, bandRows, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < bandRows; ++y)
            std::memcpy(band.scanLine(y), row.constScanLine(0), size_t(width) * sizeof(QRgb));
        const auto *pixels = reinterpret_cast<const QRgb *>(row.constScanLine(0));
        for (int x = 0; x < width;) {
            if (qAlpha(pixels[x]) == 0) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < width && qAlpha(pixels[end]) != 0)
                ++end;
            for (int y = middleTop; y < middleBottom; y += bandRows)
                p.drawImage(QPoint(left + x, y), band, QRect(x, 0, end - x, std::min(bandRows, middleBottom - y)));
            x = end;
        }
    }
    p.restore();
}

} // namespace halvery
