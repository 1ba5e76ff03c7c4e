/*
 * Turns a path into a name with its bytes or a refusal, returned as a value rather than thrown,
 * and picks a chip symbol from a name alone without opening anything. The read checks from cheap
 * to costly: file information, then the open, then a bounded read.
 */
#include "store/composer/FileAttachment.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>

namespace halvery::FileAttachment {

std::variant<AttachedFileData, FileAttachmentError> read(const QString &path, const QString &givenName)
{
    const QFileInfo info(path);
    const QString name = givenName.isEmpty() ? info.fileName() : givenName;
    // Only regular files: reading a FIFO or a device could block or never end.
    if (!info.exists() || !info.isFile())
        return FileAttachmentError::unreadable(name);
    // A file of exactly the limit passes; one byte more is refused.
    if (info.size() > FileAttachmentError::kMaxFileBytes)
        return FileAttachmentError::tooLarge(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.isSequential())
        return FileAttachmentError::unreadable(name);
    // One byte past the limit tells a file that grew since its size was read.
    const QByteArray bytes = file.read(FileAttachmentError::kMaxFileBytes + 1);
    // A failed read and an empty file can both give no bytes, so the error state tells them apart;
    // an empty file is attached.
    if (file.error() != QFileDevice::NoError)
        return FileAttachmentError::unreadable(name);
    if (bytes.size() > FileAttachmentError::kMaxFileBytes)
        return FileAttachmentError::tooLarge(name);
    return AttachedFileData { name, bytes };
}

QString symbolName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return QStringLiteral("doc");
    static const QMimeDatabase db;
    // Only the last suffix decides: "a.tar.mp4" is looked up as "x.mp4".
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
    return type.isValid() && type.name().startsWith(QLatin1String("video/")) ? QStringLiteral("film")
                                                                             : QStringLiteral("doc");
}

} // namespace halvery::FileAttachment
