#pragma once

// Sorting what a paste or drop brings: file paths into images and files
// (by content type), files read from disk within the size limit, videos
// named, and every image prepared. Pure functions without GUI state: they
// run on a worker thread; only the result is applied on the GUI thread.

#include "store/composer/PastedAttachments.h"

#include <QtCore/QStringList>

class QMimeData;

#include <optional>

namespace halvery::AttachmentRouting {

struct Split
{
    QStringList images;
    QStringList files;
};

// Paths whose content type (by name, else by content for a regular file)
// is an image go to images; the rest, in order, to files.
[[nodiscard]] Split split(const QStringList &paths);
// The first MIME type name that is a video, or none.
[[nodiscard]] std::optional<QString> movieType(const QStringList &mimeTypes);
// The preferred file extension of a video type ("mp4"), "mov" without one.
[[nodiscard]] QString movieExtension(const QString &mimeType);

// Reads local files: images whole (within the file limit), other files
// through FileAttachment::read; a failure becomes a refusal.
[[nodiscard]] PastedAttachments attachments(const QStringList &paths);

// Prepares each image; the failure in place of a refused one.
[[nodiscard]] QList<PreparedImage> prepareImages(const QList<QByteArray> &images);
// Prepares the images and sorts the files into images and other files.
[[nodiscard]] PreparedAttachments prepare(const PastedAttachments &pasted);

// What a paste or drop offers, taken from its data on the GUI thread: local
// file paths (read later, on a worker) and the bytes and refusals at hand.
struct Incoming
{
    QStringList paths;
    PastedAttachments pasted;
    [[nodiscard]] bool isEmpty() const { return paths.isEmpty() && pasted.isEmpty(); }
    // Reads the paths and joins what they give to the bytes at hand.
    [[nodiscard]] PastedAttachments gather() const;
};

// The image types taken from pasted or dropped data, in this order.
[[nodiscard]] const QStringList &imageDataTypes();

// A paste, in three stages, the first that finds something deciding: local
// file URLs; else video data ("Pasted video.<ext>"); else image data. Data
// that carries text is always left to the editor. None: nothing to attach.
[[nodiscard]] std::optional<Incoming> pasted(const QMimeData &data);
// A drop: URLs (local files, any other URL refused as not attachable); else
// video data; else image data. Plain text alone is the editor's: none.
[[nodiscard]] std::optional<Incoming> dropped(const QMimeData &data);

} // namespace halvery::AttachmentRouting
