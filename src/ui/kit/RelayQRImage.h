#pragma once

#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <optional>

namespace halvery::RelayQRImage {

inline constexpr int kModulePixels = 10;
inline constexpr int kBorderPixels = 40;

// The QR code of the link's text (UTF-8, error correction level M): each
// module a 10 by 10 block of pixels, black on white, with a 40-pixel white
// border. Nothing when the text cannot be encoded (too long).
[[nodiscard]] std::optional<QImage> make(const QUrl &url);
// The same for a link exactly as the server wrote it.
[[nodiscard]] std::optional<QImage> makeText(const QString &link);

} // namespace halvery::RelayQRImage
