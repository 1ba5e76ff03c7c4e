/*
 * Looks a thumbnail up by a string made of everything that shapes its pixels and, on a miss,
 * scales the image, stores the result under its byte cost and returns a shared copy.
 */
#include "ui/board/media/BoardThumbnailCache.h"

#include <cmath>

namespace halvery {

BoardThumbnailCache::BoardThumbnailCache(qint64 limitBytes)
    : m_cache(limitBytes)
{
}

BoardThumbnailCache &BoardThumbnailCache::shared()
{
    static BoardThumbnailCache cache;
    return cache;
}

QPixmap BoardThumbnailCache::thumbnail(
    const QString &path, qint64 revision, const QImage &image, QSizeF size, qreal pixelRatio)
{
    const QSize pixels(std::max(1, int(std::lround(size.width() * pixelRatio))),
        std::max(1, int(std::lround(size.height() * pixelRatio))));
    const QString key = QStringLiteral("%1|%2|%3x%4|%5")
                            .arg(path)
                            .arg(revision)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(pixelRatio);
    if (const QPixmap *found = m_cache.object(key))
        return *found;
    QPixmap scaled = QPixmap::fromImage(image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    scaled.setDevicePixelRatio(pixelRatio);
    const qint64 cost = qint64(pixels.width()) * pixels.height() * 4;
    // Copied before the insert: QCache owns the pixmap it is given and deletes it at once when its
    // cost exceeds the limit. At 100 x 50 points and ratio 2, 200 x 100 pixels cost 80,000 bytes.
    QPixmap copy = scaled;
    m_cache.insert(key, new QPixmap(std::move(scaled)), cost);
    return copy;
}

} // namespace halvery
