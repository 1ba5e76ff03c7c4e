#pragma once

// Sizes and labels of a board media row: the fitted thumbnail, the page
// badge, the viewer's fitted image and the row's accessible texts.

#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <optional>

namespace halvery::BoardMediaLayout {

inline constexpr double kThumbnailMaxWidth = 360;
inline constexpr double kThumbnailMaxHeight = 240;
inline constexpr double kPlaceholderWidth = 240;
inline constexpr double kPlaceholderHeight = 140;
inline constexpr double kCornerRadius = 8;

// The thumbnail of an image: at most 360 x 240, never enlarged, aspect kept;
// 240 x 140 for an image without size. An offered width below the natural
// width scales it down (a negative offer counts as 0).
[[nodiscard]] QSizeF thumbnailSize(const QSizeF &image, std::optional<double> offeredWidth = std::nullopt);

// "1 page", "12 pages".
[[nodiscard]] QString pageBadge(int count);

// "Show the file full screen", or "Show <caption> full screen".
[[nodiscard]] QString openLabel(const QString &caption);

// Whether a path names a PDF (by its ending, any case).
[[nodiscard]] bool isPdfPath(const QString &path);

} // namespace halvery::BoardMediaLayout
