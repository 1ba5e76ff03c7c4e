#pragma once

// Reading an attached file from disk, and the symbol of its chip.

#include "store/composer/PastedAttachments.h"

#include <QtCore/QString>

#include <variant>

namespace halvery::FileAttachment {

// The file's name (given, else its last path component) and bytes, or the
// refusal: only regular files are read (a folder, FIFO or device is
// unreadable); a file over the limit is refused before reading, and a read
// stops one byte past the limit, so nothing larger is ever held.
[[nodiscard]] std::variant<AttachedFileData, FileAttachmentError> read(
    const QString &path, const QString &name = QString());

// "film" for a video by its name's extension, else "doc".
[[nodiscard]] QString symbolName(const QString &fileName);

} // namespace halvery::FileAttachment
