#pragma once

// The images of a chat item as a wrapping row of thumbnails painted inside a cell. A
// thumbnail shows the image fitted into a square of the row's largest side (never enlarged),
// a grey placeholder while the image loads and a photo symbol when loading failed, clipped to
// a rounded rectangle. Thumbnails are scaled once per image, side and pixel ratio and kept
// as pixmaps, so a repaint never scales a full image.
//
// Clicking a thumbnail opens the image in the session's opened image (the sheet follows it);
// a right click offers "Copy Image" before the entries of the block around it.

#include "store/session/SessionStateTypes.h"
#include "ui/chat/rows/ThumbnailFlow.h"

#include <QtCore/QRectF>
#include <QtGui/QPixmap>

class QPainter;

namespace halvery {

class ChatImageCache;

namespace ChatImageThumbnail {
inline constexpr double kRadius = 8;
inline constexpr double kSpacing = 6;
// The thumbnail of an image of `size` points: scaled down to fit `maximumSide`, never up; the
// placeholder's 120 x 90 (scaled down the same way) when the size is unknown or empty.
[[nodiscard]] QSizeF fittedSize(const QSizeF &size, double maximumSide);
[[nodiscard]] QSizeF placeholderSize(double maximumSide);
// The scaled pixmap of an image, from a shared cache keyed by id, size and pixel ratio.
[[nodiscard]] QPixmap pixmap(const QString &id, const QImage &image, const QSizeF &size, double dpr);
// How many times a thumbnail was scaled (for tests and benchmarks).
[[nodiscard]] quint64 scaleCount();
} // namespace ChatImageThumbnail

// The look of a missing image: a quaternary fill, with the photo symbol when it failed.
namespace ChatImagePlaceholder {
void paint(QPainter &painter, const QRectF &rect, bool hasFailed, bool isDark, double radius = 0);
}

class ChatImagesRow
{
public:
    QList<ChatImage> images;
    ThumbnailFlow::Alignment alignment = ThumbnailFlow::Alignment::leading;
    double maximumSide = 220;

    // Sizes the thumbnails from the cache's images (placeholders for the missing) and asks the
    // cache to load every image it lacks. Gives the row's size at `width`.
    QSizeF layOut(double width, ChatImageCache *cache);
    // Places the laid-out thumbnails inside `bounds` (cell coordinates).
    void place(const QRectF &bounds);
    [[nodiscard]] const QList<QRectF> &frames() const { return m_frames; }
    [[nodiscard]] int thumbnailAt(QPointF point) const;

    void paint(QPainter &painter, ChatImageCache *cache, bool isDark, int hovered = -1) const;

    // "chat-image-0", "chat-image-1", ...
    [[nodiscard]] static QString accessibleID(int index) { return QStringLiteral("chat-image-%1").arg(index); }
    static inline const QString kUnavailableName = QStringLiteral("Image not available");
    // What a thumbnail's button reads as: "Image not available" once loading it failed,
    // else the image and its place in the row, counted from 1 ("Image 1").
    [[nodiscard]] QString accessibleName(int index, const ChatImageCache *cache) const;

private:
    QList<QSizeF> m_sizes;
    QList<QRectF> m_frames;
    ThumbnailFlow m_flow;
};

} // namespace halvery
