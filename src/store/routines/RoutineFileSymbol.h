#pragma once

// The symbol of a routine file in the routine screen's list, by the
// lower-cased extension of its name; and the file's size as that list
// writes it. Pure.

#include <QtCore/QString>

namespace halvery {

// "terminal" for sh, bash and zsh; "doc.richtext" for md; "curlybraces" for
// json, yml and yaml; "doc.text" for anything else or no extension.
[[nodiscard]] QString routineFileSymbol(const QString &fileName);

// A byte count in decimal units as file sizes read: "Zero KB", "1 byte",
// "999 bytes", "12 KB", "1.5 MB", "2.25 GB". Counts below 0 read as 0.
[[nodiscard]] QString fileSizeText(qint64 bytes);

} // namespace halvery
