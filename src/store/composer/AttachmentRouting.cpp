/*
 * Turns paths and clipboard or drag data into prepared images, files and refusals. pasted and
 * dropped look at the data and return an Incoming; its gather then reads the paths and joins the
 * bytes at hand, and prepare converts the images. Failures travel along as refusals or failed
 * images, so one bad item does not stop the rest.
 */
#include "store/composer/AttachmentRouting.h"

#include "store/composer/FileAttachment.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QMimeDatabase>
#include <QtCore/QUrl>

namespace halvery::AttachmentRouting {

namespace {

const QMimeDatabase &mimeDatabase()
{
    static const QMimeDatabase db;
    return db;
}

bool isImageType(const QMimeType &type)
{
    return type.isValid() && type.name().startsWith(QLatin1String("image/"));
}

} // namespace

Split split(const QStringList &paths)
{
    Split out;
    for (const QString &path : paths) {
        // By content for a regular file, else by extension (a folder or a
        // special file is never opened here).
        const QFileInfo info(path);
        // MatchExtension looks at the name alone, so a named pipe, for example, cannot block the
        // worker.
        const QMimeType type = info.isFile() ? mimeDatabase().mimeTypeForFile(info)
                                             : mimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        (isImageType(type) ? out.images : out.files).append(path);
    }
    return out;
}

std::optional<QString> movieType(const QStringList &mimeTypes)
{
    for (const QString &name : mimeTypes) {
        const QMimeType type = mimeDatabase().mimeTypeForName(name);
        if (!type.isValid())
            continue;
        if (type.name().startsWith(QLatin1String("video/")))
            return type.name();
    }
    return std::nullopt;
}

// Returns the suffix without a dot; callers pass a stem that ends in one, so "Pasted video." and
// "mp4" give "Pasted video.mp4".
QString movieExtension(const QString &mimeType)
{
    const QString suffix = mimeDatabase().mimeTypeForName(mimeType).preferredSuffix();
    return suffix.isEmpty() ? QStringLiteral("mov") : suffix;
}

// Each path ends up as exactly one image, file or refusal. Images are read before the other files,
// so refusals follow that order and not the order of `paths`.
PastedAttachments attachments(const QStringList &paths)
{
    PastedAttachments out;
    const Split sorted = split(paths);
    for (const QString &path : sorted.images) {
        auto read = FileAttachment::read(path);
        // An image keeps only its bytes; its file name is dropped here, unlike for the files
        // below.
        if (auto *file = std::get_if<AttachedFileData>(&read))
            out.images.append(std::move(file->data));
        else
            out.refusals.append(std::get<FileAttachmentError>(read));
    }
    for (const QString &path : sorted.files) {
        auto read = FileAttachment::read(path);
        if (auto *file = std::get_if<AttachedFileData>(&read))
            out.files.append(std::move(*file));
        else
            out.refusals.append(std::get<FileAttachmentError>(read));
    }
    return out;
}

// The result has one entry for each input, in the same order: if the second of three images is
// refused, entry two holds its error and the other two are still prepared.
QList<PreparedImage> prepareImages(const QList<QByteArray> &images)
{
    QList<PreparedImage> out;
    out.reserve(images.size());
    for (const QByteArray &data : images) {
        try {
            out.append(PreparedImage::of(ImageAttachment::prepareWithBytes(data)));
        } catch (const ImageAttachmentError &error) {
            out.append(PreparedImage::failed(error));
        }
    }
    return out;
}

PreparedAttachments prepare(const PastedAttachments &pasted)
{
    PreparedAttachments out;
    out.images = prepareImages(pasted.images);
    // Files are tried as images by their bytes, whatever their name or type said. Those that
    // succeed go to `fileImages`, apart from the pasted images.
    for (const AttachedFileData &file : pasted.files) {
        try {
            out.fileImages.append(PreparedImage::of(ImageAttachment::prepareWithBytes(file.data)));
        } catch (const ImageAttachmentError &) {
            // Not an image, or one too large even redrawn: it goes as a file.
            out.files.append(file);
        }
    }
    out.refusals = pasted.refusals;
    return out;
}

// What the paths give comes first, then the bytes and refusals taken from the data itself.
PastedAttachments Incoming::gather() const
{
    PastedAttachments out = attachments(paths);
    out.images.append(pasted.images);
    out.files.append(pasted.files);
    out.refusals.append(pasted.refusals);
    return out;
}

const QStringList &imageDataTypes()
{
    static const QStringList types { QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
        QStringLiteral("image/heic"), QStringLiteral("image/tiff") };
    return types;
}

namespace {

// Video data under a name made from `stem`, or the refusal.
bool takeVideo(const QMimeData &data, const QString &stem, const QString &unreadableName, PastedAttachments &out)
{
    const std::optional<QString> type = movieType(data.formats());
    if (!type)
        return false;
    const QByteArray bytes = data.data(*type);
    if (bytes.isEmpty())
        out.refusals.append(FileAttachmentError::unreadable(unreadableName));
    else if (bytes.size() > FileAttachmentError::kMaxFileBytes)
        out.refusals.append(FileAttachmentError::tooLarge(stem + movieExtension(*type)));
    else
        out.files.append(AttachedFileData { stem + movieExtension(*type), bytes });
    return true;
}

// Takes one image at most. The same picture is often offered in several formats, so the first type
// with bytes wins, and a type that yields none falls through to the next.
bool takeImage(const QMimeData &data, PastedAttachments &out)
{
    for (const QString &type : imageDataTypes()) {
        if (!data.hasFormat(type))
            continue;
        const QByteArray bytes = data.data(type);
        if (bytes.isEmpty())
            continue;
        out.images.append(bytes);
        return true;
    }
    return false;
}

} // namespace

std::optional<Incoming> pasted(const QMimeData &data)
{
    Incoming incoming;
    for (const QUrl &url : data.urls()) {
        // Other URLs are passed over without a refusal, so a copied web link goes on to the text
        // check below.
        if (url.isLocalFile())
            incoming.paths.append(url.toLocalFile());
    }
    // Must come before the text check: copied files often carry their paths as text too, and would
    // otherwise be left to the editor.
    if (!incoming.paths.isEmpty())
        return incoming;
    if (data.hasText())
        return std::nullopt;
    if (takeVideo(data, QStringLiteral("Pasted video."), QStringLiteral("The pasted video"), incoming.pasted))
        return incoming;
    if (takeImage(data, incoming.pasted))
        return incoming;
    return std::nullopt;
}

std::optional<Incoming> dropped(const QMimeData &data)
{
    Incoming incoming;
    // Once there are URLs, they alone decide and other data is not looked at. Two local files and
    // a web link give two paths and one refusal.
    if (data.hasUrls()) {
        for (const QUrl &url : data.urls()) {
            if (url.isLocalFile())
                incoming.paths.append(url.toLocalFile());
            else
                incoming.pasted.refusals.append(FileAttachmentError::notAttachable());
        }
        return incoming;
    }
    if (takeVideo(data, QStringLiteral("Dropped video."), QStringLiteral("The video"), incoming.pasted))
        return incoming;
    if (takeImage(data, incoming.pasted))
        return incoming;
    return std::nullopt;
}

} // namespace halvery::AttachmentRouting
