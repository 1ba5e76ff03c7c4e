#include "store/images/ImageScaling.h"

#include <algorithm>
#include <vector>

namespace halvery::ImageScaling {

QImage boxReduced(const QImage &image, QRect area, int factor)
{
    area &= image.rect();
    if (image.isNull() || area.isEmpty() || factor < 1)
        return {};
    const int width = area.width() / factor;
    const int height = area.height() / factor;
    if (width < 1 || height < 1)
        return {};
    const bool opaque = !image.hasAlphaChannel();
    QImage out(width, height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    // Rows in another format are converted one at a time: a single row is
    // never split across threads.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    const quint32 boxArea = quint32(factor) * quint32(factor);
    std::vector<quint32> sums(size_t(width) * 4);
    QImage converted;
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int row = 0; row < factor; ++row) {
            const int sourceY = area.top() + y * factor + row;
            const QRgb *line = nullptr;
            if (direct) {
                line = reinterpret_cast<const QRgb *>(image.constScanLine(sourceY)) + area.left();
            } else {
                converted = image.copy(area.left(), sourceY, width * factor, 1)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                if (converted.isNull())
                    return {};
                line = reinterpret_cast<const QRgb *>(converted.constScanLine(0));
            }
            for (int x = 0; x < width; ++x) {
                quint32 *sum = sums.data() + size_t(x) * 4;
                for (int i = 0; i < factor; ++i) {
                    const QRgb pixel = line[x * factor + i];
                    sum[0] += qAlpha(pixel);
                    sum[1] += qRed(pixel);
                    sum[2] += qGreen(pixel);
                    sum[3] += qBlue(pixel);
                }
            }
        }
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        const quint32 half = boxArea / 2;
        for (int x = 0; x < width; ++x) {
            const quint32 *sum = sums.data() + size_t(x) * 4;
            const int alpha = opaque ? 255 : int((sum[0] + half) / boxArea);
            target[x] = qRgba(
                int((sum[1] + half) / boxArea), int((sum[2] + half) / boxArea), int((sum[3] + half) / boxArea), alpha);
        }
    }
    return out;
}

QImage squareThumbnail(const QImage &image, int side)
{
    if (image.isNull() || side < 1)
        return {};
    const int edge = std::min(image.width(), image.height());
    const QRect square((image.width() - edge) / 2, (image.height() - edge) / 2, edge, edge);
    // Averaged down to between one and two sides: small enough that Qt's
    // smooth scale of the rest stays on this thread.
    const int factor = edge / side;
    const QImage reduced = factor > 1 ? boxReduced(image, square, factor) : image.copy(square);
    if (reduced.isNull())
        return {};
    return reduced.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace halvery::ImageScaling
