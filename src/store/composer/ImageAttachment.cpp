#include "store/composer/ImageAttachment.h"

#include "store/images/ImageScaling.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

namespace halvery {

ImageAttachmentError::ImageAttachmentError(Kind kind)
    : m_kind(kind)
    , m_what(message().toUtf8())
{
}

QString ImageAttachmentError::message() const
{
    switch (m_kind) {
    case Kind::unreadable:
        return QStringLiteral("Could not read that image");
    case Kind::tooLarge:
        return QStringLiteral("Image too large");
    case Kind::tooMany:
        return QStringLiteral("Up to %1 images per message").arg(ImageAttachment::kMaxImages);
    case Kind::totalTooLarge:
        return QStringLiteral("Images too large for one message");
    }
    return {};
}

namespace ImageAttachment {

namespace {

Prepared makeImage(const QByteArray &bytes, ImageMediaType type, QSize size)
{
    Prepared made;
    DraftImage &image = made.image;
    image.data = QString::fromLatin1(bytes.toBase64());
    image.id = DraftImage::imageID(image.data);
    image.mediaType = type;
    image.pixelWidth = size.width();
    image.pixelHeight = size.height();
    made.bytes = bytes;
    made.textSize = image.data.size(); // Base64: ASCII
    return made;
}

// The UTF-8 length of `text` without converting it (image texts run to
// megabytes). ASCII text, as Base64 is, is told by one pass the compiler
// vectorises; anything else is counted character by character.
qint64 utf8Size(QStringView text)
{
    char16_t seen = 0;
    for (const QChar c : text)
        seen |= c.unicode();
    if (seen < 0x80)
        return text.size();
    qint64 size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            size += 1;
        else if (c < 0x800)
            size += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            size += 4;
            ++i;
        } else
            size += 3; // a lone surrogate becomes U+FFFD, three bytes
    }
    return size;
}

// The reader's own limit, in whole MiB, matching the decode limit.
constexpr int kDecodeLimitMiB = int(kMaxDecodeBytes / (1024 * 1024));

// What decoding at `size` takes, at 4 bytes a pixel.
qint64 decodeBytes(QSize size)
{
    return qint64(size.width()) * qint64(size.height()) * 4;
}

// Asks the reader to decode at most `maxEdge` on the long edge where its
// format decodes scaled (JPEG, SVG; others that take a scaled size still
// decode whole first); returns the size it will decode at.
QSize decodeSizeWithin(QImageReader &reader, QSize stored, qint64 maxEdge)
{
    const QByteArray format = reader.format().toLower();
    const bool decodesScaled = format == "jpeg" || format == "jpg" || format == "svg" || format == "svgz";
    if (std::max(stored.width(), stored.height()) > maxEdge && decodesScaled) {
        const QSize scaled = stored.scaled(int(maxEdge), int(maxEdge), Qt::KeepAspectRatio);
        reader.setScaledSize(scaled);
        return scaled;
    }
    return stored;
}

// Image 0 decoded upright, scaled down so its long edge is at most `maxEdge`;
// refused as too large when even that decode would pass the decode limit.
QImage redraw(const QByteArray &data, qint64 maxEdge)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kDecodeLimitMiB);
    const QSize stored = reader.size();
    if (stored.isValid() && decodeBytes(decodeSizeWithin(reader, stored, maxEdge)) > kMaxDecodeBytes)
        throw ImageAttachmentError(ImageAttachmentError::Kind::tooLarge);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const qint64 longEdge = std::max(image.width(), image.height());
    if (longEdge > maxEdge)
        image = ImageScaling::scaledDown(
            image, image.rect(), image.size().scaled(int(maxEdge), int(maxEdge), Qt::KeepAspectRatio));
    return image;
}

// On white, by hand a row at a time: a painter would split its fills onto
// Qt's global pool, as a smooth scale would (see ImageScaling.h).
QImage flattened(const QImage &image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    if (out.isNull())
        return image;
    for (int y = 0; y < image.height(); ++y) {
        const QImage row = image.copy(0, y, image.width(), 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (row.isNull())
            return image;
        const auto *from = reinterpret_cast<const QRgb *>(row.constScanLine(0));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int rest = 255 - qAlpha(from[x]);
            to[x] = qRgb(qRed(from[x]) + rest, qGreen(from[x]) + rest, qBlue(from[x]) + rest);
        }
    }
    return out;
}

std::optional<QByteArray> encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

} // namespace

DraftImage prepare(const QByteArray &data)
{
    return prepareWithBytes(data).image;
}

Prepared prepareWithBytes(const QByteArray &data)
{
    using E = ImageAttachmentError;
    if (data.isEmpty())
        throw E(E::Kind::unreadable);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimitMiB);
    if (!reader.canRead())
        throw E(E::Kind::unreadable);
    const QByteArray format = reader.format().toLower();
    QSize size = reader.size();
    if (!size.isValid()) {
        const QImage probe = reader.read();
        size = probe.size();
    }
    if (size.width() < 1 || size.height() < 1)
        throw E(E::Kind::unreadable);
    // The size read first: an image whose decode would pass the limit even at
    // the size the draft keeps is refused without decoding it.
    if (decodeBytes(decodeSizeWithin(reader, size, kFirstLongEdge)) > kMaxDecodeBytes)
        throw E(E::Kind::tooLarge);
    const bool isPNG = format == "png";
    const bool isJPEG = format == "jpeg" || format == "jpg";
    const bool upright = reader.transformation() == QImageIOHandler::TransformationNone;
    const qint64 longEdge = std::max(size.width(), size.height());
    if ((isPNG || isJPEG) && upright && longEdge <= kFirstLongEdge && data.size() <= kMaxEncodedBytes)
        return makeImage(data, isPNG ? ImageMediaType::png : ImageMediaType::jpeg, size);

    const QImage drawn = redraw(data, std::min(longEdge, kFirstLongEdge));
    if (drawn.isNull())
        throw E(E::Kind::unreadable);
    const bool hasAlpha = drawn.hasAlphaChannel();
    if (hasAlpha || isPNG) {
        if (const auto png = encode(drawn, "png"); png && png->size() <= kMaxEncodedBytes)
            return makeImage(*png, ImageMediaType::png, drawn.size());
    }
    const QImage jpegSource = hasAlpha ? flattened(drawn) : drawn;
    for (const int quality : { 85, 70, 50 }) {
        if (const auto jpeg = encode(jpegSource, "jpeg", quality); jpeg && jpeg->size() <= kMaxEncodedBytes)
            return makeImage(*jpeg, ImageMediaType::jpeg, jpegSource.size());
    }
    QImage last = redraw(data, std::min(longEdge, kSecondLongEdge));
    if (last.isNull())
        throw E(E::Kind::unreadable);
    if (hasAlpha)
        last = flattened(last);
    const auto jpeg = encode(last, "jpeg", 70);
    if (!jpeg || jpeg->size() > kMaxEncodedBytes)
        throw E(E::Kind::tooLarge);
    return makeImage(*jpeg, ImageMediaType::jpeg, last.size());
}

qint64 textSize(const DraftImage &image)
{
    return utf8Size(image.data);
}

QList<DraftImage> adding(const DraftImage &image, const QList<DraftImage> &list)
{
    for (const DraftImage &listed : list) {
        if (listed.id == image.id)
            return list;
    }
    qint64 listSize = 0;
    for (const DraftImage &listed : list)
        listSize += textSize(listed);
    return adding(image, textSize(image), list, listSize);
}

QList<DraftImage> adding(const DraftImage &image, qint64 size, const QList<DraftImage> &list, qint64 &listSize)
{
    using E = ImageAttachmentError;
    for (const DraftImage &listed : list) {
        if (listed.id == image.id)
            return list;
    }
    if (size > kMaxImageText)
        throw E(E::Kind::tooLarge);
    if (list.size() >= kMaxImages)
        throw E(E::Kind::tooMany);
    if (listSize + size > kMaxTotalText)
        throw E(E::Kind::totalTooLarge);
    QList<DraftImage> out = list;
    out.append(image);
    listSize += size;
    return out;
}

} // namespace ImageAttachment

} // namespace halvery
