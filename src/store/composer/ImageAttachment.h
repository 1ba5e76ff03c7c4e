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

// A PNG or JPEG that is upright, at most 2000 px on its long edge and at
// most kMaxEncodedBytes passes unchanged; anything else is redrawn upright
// and re-encoded (PNG when it has alpha or came as PNG, else JPEG at falling
// qualities, last at 1568 px). Throws ImageAttachmentError.
[[nodiscard]] DraftImage prepare(const QByteArray &data);

// The list with `image` appended; unchanged when an image of the same id is
// already in it. Throws tooLarge, tooMany or totalTooLarge.
[[nodiscard]] QList<DraftImage> adding(const DraftImage &image, const QList<DraftImage> &list);

} // namespace ImageAttachment

} // namespace halvery
