/*
 * Fits thumbnails into fixed bounds and builds the label texts for a media row, without keeping
 * any state.
 */
#include "ui/board/media/BoardMediaLayout.h"

#include <algorithm>

namespace halvery::BoardMediaLayout {

QSizeF thumbnailSize(const QSizeF &image, std::optional<double> offeredWidth)
{
    QSizeF natural(kPlaceholderWidth, kPlaceholderHeight);
    if (image.width() > 0 && image.height() > 0) {
        // The smallest factor wins: 720 x 240 gives 0.5 from the width, so 360 x 120. The 1.0
        // prevents enlarging.
        const double f = std::min({ 1.0, kThumbnailMaxWidth / image.width(), kThumbnailMaxHeight / image.height() });
        natural = QSizeF(image.width() * f, image.height() * f);
    }
    if (offeredWidth) {
        const double p = std::max(0.0, *offeredWidth);
        // Height follows the width: 360 x 120 offered 180 becomes 180 x 60. The natural width
        // exceeds p here, so it is never zero.
        if (p < natural.width())
            return QSizeF(p, natural.height() * p / natural.width());
    }
    return natural;
}

QString pageBadge(int count)
{
    return count == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(count);
}

QString openLabel(const QString &caption)
{
    return caption.isEmpty() ? QStringLiteral("Show the file full screen")
                             : QStringLiteral("Show %1 full screen").arg(caption);
}

bool isPdfPath(const QString &path)
{
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

} // namespace halvery::BoardMediaLayout
