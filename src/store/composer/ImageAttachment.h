#pragma once

// Turns image bytes into a draft image small enough for one message, and
// keeps a draft's image list within its limits. Pure and synchronous.

#include "store/session/SessionStateTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <exception>

namespace halvery {

class ImageAttachmentError : public std::exception
{
public:
    enum class Kind { unreadable, tooLarge, tooMany, totalTooLarge };

    explicit ImageAttachmentError(Kind kind);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // "Could not read that image", "Image too large", "Up to 8 images per
    // message", "Images too large for one message".
    [[nodiscard]] QString message() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const ImageAttachmentError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
    QByteArray m_what;
};

namespace ImageAttachment {

inline constexpr qint64 kFirstLongEdge = 2000;
inline constexpr qint64 kSecondLongEdge = 1568;
inline constexpr qint64 kMaxEncodedBytes = 3'932'160;
inline constexpr qint64 kMaxImageText = 5'242'880;
inline constexpr qint64 kMaxImages = 8;
inline constexpr qint64 kMaxTotalText = 14'680'064;
// The most memory one image's decode may take (4 bytes a pixel, at the size it
// is decoded at); a larger one is refused as too large before it is decoded.
inline constexpr qint64 kMaxDecodeBytes = 128 * 1024 * 1024;

// A prepared image with what its making already knows: the encoded bytes
// its text holds and the text's UTF-8 size. Whoever takes the image on the
// GUI thread then neither decodes nor measures megabytes of text.
struct Prepared
{
    DraftImage image;
    QByteArray bytes;
    qint64 textSize = 0;
};

// A PNG or JPEG that is upright, at most 2000 px on its long edge and at
// most kMaxEncodedBytes passes unchanged; anything else is redrawn upright
// and re-encoded (PNG when it has alpha or came as PNG, else JPEG at falling
// qualities, last at 1568 px). Throws ImageAttachmentError.
[[nodiscard]] DraftImage prepare(const QByteArray &data);
[[nodiscard]] Prepared prepareWithBytes(const QByteArray &data);

// The UTF-8 size of an image's text (Base64 text is ASCII: its length).
[[nodiscard]] qint64 textSize(const DraftImage &image);

// The list with `image` appended; unchanged when an image of the same id is
// already in it. Throws tooLarge, tooMany or totalTooLarge.
[[nodiscard]] QList<DraftImage> adding(const DraftImage &image, const QList<DraftImage> &list);
// The same with the text sizes known: `size` is the image's, `listSize` the
// list's, raised by `size` when the image is appended.
[[nodiscard]] QList<DraftImage> adding(
    const DraftImage &image, qint64 size, const QList<DraftImage> &list, qint64 &listSize);

} // namespace ImageAttachment

} // namespace halvery
