#pragma once

// What a paste or drop brings to a draft, before and after its images are
// prepared: raw image bytes, named files, and the items that were refused.

#include "store/composer/FileAttachmentError.h"
#include "store/composer/ImageAttachment.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

struct AttachedFileData
{
    QString name;
    QByteArray data;
    bool operator==(const AttachedFileData &) const = default;
};

struct PastedAttachments
{
    QList<QByteArray> images;
    QList<AttachedFileData> files;
    QList<FileAttachmentError> refusals;

    [[nodiscard]] bool isEmpty() const { return images.isEmpty() && files.isEmpty() && refusals.isEmpty(); }
};

// One image after preparing: the draft image, or why it failed. With the
// image come the encoded bytes its text holds and the text's UTF-8 size, so
// the GUI thread takes it without decoding or measuring the text.
struct PreparedImage
{
    std::optional<DraftImage> image;
    std::optional<ImageAttachmentError> error;
    QByteArray bytes;
    qint64 textSize = 0;

    [[nodiscard]] static PreparedImage of(ImageAttachment::Prepared prepared)
    {
        return PreparedImage { std::move(prepared.image), std::nullopt, std::move(prepared.bytes), prepared.textSize };
    }
    [[nodiscard]] static PreparedImage failed(const ImageAttachmentError &error)
    {
        return PreparedImage { std::nullopt, error, {}, 0 };
    }
};

// A paste or drop with every image prepared: the images; the files that
// prepared as images; the other files; the refusals.
struct PreparedAttachments
{
    QList<PreparedImage> images;
    QList<PreparedImage> fileImages;
    QList<AttachedFileData> files;
    QList<FileAttachmentError> refusals;

    [[nodiscard]] bool isEmpty() const
    {
        return images.isEmpty() && fileImages.isEmpty() && files.isEmpty() && refusals.isEmpty();
    }
};

} // namespace halvery
