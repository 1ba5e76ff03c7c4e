/*
 * Measures, places and paints a wrapping row of image thumbnails. Sizes come first and frames
 * second: layOut fills m_sizes from the decoded images, and place turns them into m_frames, which
 * hit testing and painting read. An image that is not decoded yet takes the placeholder's size, so
 * the row has to be laid out again once it arrives. The scaled pixmaps live in one static cache
 * shared by all rows.
 */
#include "ui/chat/rows/ChatImagesRow.h"

#include "store/images/ChatImageCache.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QCache>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <atomic>
#include <cmath>

namespace halvery {

namespace {

std::atomic<quint64> g_scales { 0 };

// Scaled thumbnails by image, size and pixel ratio; bounded by their bytes.
QCache<QString, QPixmap> &thumbnails()
{
    static QCache<QString, QPixmap> cache(48 * 1024 * 1024);
    return cache;
}

} // namespace

namespace ChatImageThumbnail {

QSizeF placeholderSize(double maximumSide)
{
    // The 1.0 keeps it from growing. A side of 60 gives min(1, 0.5, 0.67) = 0.5, so 60 x 45.
    const double s = std::min({ 1.0, maximumSide / 120, maximumSide / 90 });
    return { 120 * s, 90 * s };
}

QSizeF fittedSize(const QSizeF &size, double maximumSide)
{
    const double w = size.width();
    const double h = size.height();
    // The test is negated so that a NaN side also ends at the placeholder, like zero and negative
    // ones, before the divisions below.
    if (!(w > 0 && h > 0))
        return placeholderSize(maximumSide);
    const double s = std::min({ 1.0, maximumSide / w, maximumSide / h });
    return { w * s, h * s };
}

QPixmap pixmap(const QString &id, const QImage &image, const QSizeF &size, double dpr)
{
    // Device pixels, at least one each way: a very flat image could otherwise round to a height of
    // 0 and leave nothing to paint on.
    const QSize pixels(
        std::max(1, int(std::round(size.width() * dpr))), std::max(1, int(std::round(size.height() * dpr))));
    // The cache key changes with the image's pixels, so a different image under the same id does
    // not get the old thumbnail.
    const QString key
        = QStringLiteral("%1|%2x%3|%4").arg(id).arg(pixels.width()).arg(pixels.height()).arg(image.cacheKey());
    if (QPixmap *cached = thumbnails().object(key))
        return *cached;
    ++g_scales;
    // The rounded corners are cut once here, so a repaint is one plain blit with no clip path.
    const QImage scaled = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage rounded(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show in the corners that the rounded
    // rectangle leaves out.
    rounded.fill(Qt::transparent);
    {
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(scaled));
        painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), kRadius * dpr, kRadius * dpr);
    }
    QPixmap thumbnail = QPixmap::fromImage(std::move(rounded));
    thumbnail.setDevicePixelRatio(dpr);
    const qsizetype cost = qsizetype(pixels.width()) * pixels.height() * 4;
    // The cache owns this copy and deletes it at once if it costs more than the whole limit, so
    // the caller gets its own pixmap.
    thumbnails().insert(key, new QPixmap(thumbnail), cost);
    return thumbnail;
}

quint64 scaleCount()
{
    return g_scales.load();
}

} // namespace ChatImageThumbnail

void ChatImagePlaceholder::paint(QPainter &painter, const QRectF &rect, bool hasFailed, bool isDark, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    QColor fill = AppPalette::system(SystemColor::label, isDark); // the quaternary fill
    fill.setAlphaF(isDark ? 0.10f : 0.06f);
    painter.fillPath(path, fill);
    if (hasFailed) {
        // At most 28 points, less in a small box: 40 x 30 gives 15.
        const double side = std::min({ 28.0, rect.width() * 0.5, rect.height() * 0.5 });
        const QRectF symbol(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        Symbols::paint(
            painter, symbol, QStringLiteral("photo"), AppPalette::system(SystemColor::secondaryLabel, isDark));
    }
    painter.restore();
}

QSizeF ChatImagesRow::layOut(double width, ChatImageCache *cache)
{
    m_flow.spacing = ChatImageThumbnail::kSpacing;
    m_flow.alignment = alignment;
    m_sizes.clear();
    for (const ChatImage &image : images) {
        QImage decoded = cache ? cache->image(image.id) : QImage();
        if (decoded.isNull()) {
            // Asked again at each layout while the image is missing; nothing here remembers an
            // earlier request.
            if (cache)
                cache->load(image.id);
            m_sizes << ChatImageThumbnail::placeholderSize(maximumSide);
        } else {
            m_sizes << ChatImageThumbnail::fittedSize(decoded.deviceIndependentSize(), maximumSide);
        }
    }
    return m_flow.size(m_sizes, width);
}

void ChatImagesRow::place(const QRectF &bounds)
{
    // Reads the sizes of the last layOut, which therefore has to come first.
    m_frames = m_flow.place(bounds, m_sizes);
}

QString ChatImagesRow::accessibleName(int index, const ChatImageCache *cache) const
{
    if (cache && index >= 0 && index < images.size() && cache->failedIDs().contains(images[index].id))
        return kUnavailableName;
    return QStringLiteral("Image %1").arg(index + 1);
}

int ChatImagesRow::thumbnailAt(QPointF point) const
{
    for (int i = 0; i < m_frames.size(); ++i)
        if (m_frames[i].contains(point))
            return i;
    return -1;
}

void ChatImagesRow::paint(QPainter &painter, ChatImageCache *cache, bool isDark, int hovered) const
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Both bounds count, since images is public and can change after the frames were placed.
    for (int i = 0; i < m_frames.size() && i < images.size(); ++i) {
        const QRectF frame = m_frames[i];
        const QString &id = images[i].id;
        QImage decoded = cache ? cache->image(id) : QImage();
        if (decoded.isNull()) {
            ChatImagePlaceholder::paint(
                painter, frame, cache && cache->failedIDs().contains(id), isDark, ChatImageThumbnail::kRadius);
        } else {
            // Scaled to the frame, so an image that arrived after the layout fills the
            // placeholder's frame until the next one.
            painter.drawPixmap(frame.topLeft(), ChatImageThumbnail::pixmap(id, decoded, frame.size(), dpr));
        }
        if (i == hovered) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(frame, ChatImageThumbnail::kRadius, ChatImageThumbnail::kRadius);
            QColor shade = AppPalette::system(SystemColor::label, isDark);
            shade.setAlphaF(0.08f);
            painter.fillPath(clip, shade);
            painter.restore();
        }
    }
}

} // namespace halvery
