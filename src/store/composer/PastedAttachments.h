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

// One image after preparing: the draft image, or why it failed.
struct PreparedImage
{
    std::optional<DraftImage> image;
    std::optional<ImageAttachmentError> error;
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
