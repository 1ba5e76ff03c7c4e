/*
 * Shrinks an image by area averaging, one axis after the other. covers() works out which source
 * pixels each target pixel spans along an axis and how much each counts; scaledDown() narrows a
 * source row to the target width, then adds it by its share to the sums of the target row. Only
 * one narrowed row and one row of sums are held at a time. squareThumbnail() merely picks the
 * area.
 */
#include "store/images/ImageScaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvery::ImageScaling {

namespace {

// The source pixels one target pixel covers along an axis, each with its share.
struct Cover
{
    int first = 0;
    std::vector<float> shares;
};

std::vector<Cover> covers(int source, int target)
{
    const double step = double(source) / double(target);
    std::vector<Cover> out(static_cast<size_t>(target));
    for (int t = 0; t < target; ++t) {
        const double from = t * step;
        const double to = std::min(double(source), (t + 1) * step);
        Cover &cover = out[size_t(t)];
        cover.first = std::min(source - 1, int(from));
        const int last = std::clamp(int(std::ceil(to)) - 1, cover.first, source - 1);
        for (int i = cover.first; i <= last; ++i) {
            const double overlap = std::min(double(i + 1), to) - std::max(double(i), from);
            cover.shares.push_back(float(std::max(0.0, overlap) / std::max(step, overlap)));
        }
    }
    return out;
}

} // namespace

QImage scaledDown(const QImage &image, QRect area, QSize size)
{
    // What lies outside the image is cut off, and the rest is scaled to fill the whole size.
    area &= image.rect();
    if (image.isNull() || area.isEmpty() || size.isEmpty())
        return {};
    const bool opaque = !image.hasAlphaChannel();
    QImage out(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    const std::vector<Cover> across = covers(area.width(), size.width());
    const std::vector<Cover> down = covers(area.height(), size.height());
    // Rows in another format are converted one at a time: a single row is
    // never split across threads.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    const size_t channels = size_t(size.width()) * 4;
    std::vector<float> row(channels);
    std::vector<float> sums(channels);
    QImage converted;
    for (int y = 0; y < size.height(); ++y) {
        const Cover &rows = down[size_t(y)];
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (size_t r = 0; r < rows.shares.size(); ++r) {
            const int sourceY = area.top() + rows.first + int(r);
            const QRgb *line = nullptr;
            if (direct) {
                // Shifted to the area's left edge, so columns count from 0 as they do in the
                // converted row, which holds the area alone.
                line = reinterpret_cast<const QRgb *>(image.constScanLine(sourceY)) + area.left();
            } else {
                converted = image.copy(area.left(), sourceY, area.width(), 1)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                if (converted.isNull())
                    return {};
                line = reinterpret_cast<const QRgb *>(converted.constScanLine(0));
            }
            for (int x = 0; x < size.width(); ++x) {
                const Cover &columns = across[size_t(x)];
                float a = 0;
                float red = 0;
                float green = 0;
                float blue = 0;
                for (size_t c = 0; c < columns.shares.size(); ++c) {
                    const QRgb pixel = line[columns.first + int(c)];
                    const float share = columns.shares[c];
                    a += share * float(qAlpha(pixel));
                    red += share * float(qRed(pixel));
                    green += share * float(qGreen(pixel));
                    blue += share * float(qBlue(pixel));
                }
                float *target = row.data() + size_t(x) * 4;
                target[0] = a;
                target[1] = red;
                target[2] = green;
                target[3] = blue;
            }
            const float share = rows.shares[r];
            for (size_t i = 0; i < channels; ++i)
                sums[i] += share * row[i];
        }
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        const auto level = [](float value) { return std::clamp(int(std::lround(value)), 0, 255); };
        for (int x = 0; x < size.width(); ++x) {
            const float *sum = sums.data() + size_t(x) * 4;
            const int alpha = opaque ? 255 : level(sum[0]);
            // The sums are premultiplied and the result is not: opaque red averaged with a
            // transparent pixel gives alpha 128 and red 128, which becomes red 255 at alpha 128.
            // Each colour is capped at alpha first, since rounding could leave it above, which a
            // premultiplied pixel does not allow.
            target[x] = qUnpremultiply(qRgba(
                std::min(level(sum[1]), alpha), std::min(level(sum[2]), alpha), std::min(level(sum[3]), alpha), alpha));
        }
    }
    return out;
}

QImage squareThumbnail(const QImage &image, int side)
{
    if (image.isNull() || side < 1)
        return {};
    const int edge = std::min(image.width(), image.height());
    // Halving rounds down: 1000 x 601 takes columns 199 to 799, leaving 199 on the left and 200 on
    // the right.
    const QRect square((image.width() - edge) / 2, (image.height() - edge) / 2, edge, edge);
    return scaledDown(image, square, QSize(side, side));
}

} // namespace halvery::ImageScaling
