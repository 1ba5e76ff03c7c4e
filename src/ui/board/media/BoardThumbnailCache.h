#pragma once

// Thumbnails of board media, scaled once per path, cache revision, size and
// pixel ratio, kept in a least-recently-used cache bounded by bytes (32 MB).
// GUI thread only.

#include <QtCore/QCache>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

namespace halvery {

class BoardThumbnailCache
{
public:
    static constexpr qint64 kDefaultLimitBytes = 32 * 1024 * 1024;

    explicit BoardThumbnailCache(qint64 limitBytes = kDefaultLimitBytes);

    static BoardThumbnailCache &shared();

    // The image scaled to `size` points at `pixelRatio`, made once per key.
    [[nodiscard]] QPixmap thumbnail(
        const QString &path, qint64 revision, const QImage &image, QSizeF size, qreal pixelRatio);
    [[nodiscard]] qint64 bytes() const { return m_cache.totalCost(); }
    [[nodiscard]] qint64 limitBytes() const { return m_cache.maxCost(); }
    [[nodiscard]] qsizetype count() const { return m_cache.count(); }

private:
    QCache<QString, QPixmap> m_cache;
};

} // namespace halvery
