/*
 * Encodes a link's text with libqrencode and paints the module grid into a greyscale image; make()
 * goes through makeText(), which returns nothing on empty text or failed encoding.
 */
#include "ui/kit/RelayQRImage.h"

#include <qrencode.h>

#include <cstring>
#include <memory>

namespace halvery::RelayQRImage {

std::optional<QImage> make(const QUrl &url)
{
    return makeText(url.toString(QUrl::FullyEncoded));
}

std::optional<QImage> makeText(const QString &link)
{
    const QByteArray text = link.toUtf8();
    if (text.isEmpty())
        return std::nullopt;
    // Version 0 lets the library pick the smallest symbol that fits; the unique_ptr frees the code
    // on each return path.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char *>(text.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;

    const int width = code->width;
    // The smallest full symbol, 21 modules, gives 21 * 10 + 2 * 40 = 290 pixels a side.
    const int side = width * kModulePixels + 2 * kBorderPixels;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(0xff);
    // Modules are whole blocks of pixels: no scaling, so nothing is smoothed.
    for (int row = 0; row < width; ++row) {
        for (int column = 0; column < width; ++column) {
            // Only the lowest bit of a module's byte is its colour, 1 for black; white comes from
            // the fill.
            if (!(code->data[row * width + column] & 1))
                continue;
            const int x = kBorderPixels + column * kModulePixels;
            const int y = kBorderPixels + row * kModulePixels;
            for (int dy = 0; dy < kModulePixels; ++dy)
                memset(image.scanLine(y + dy) + x, 0x00, kModulePixels);
        }
    }
    return image;
}

} // namespace halvery::RelayQRImage
