#pragma once

// How folder paths from a server are shown: a path inside a home folder
// ("/Users/<name>/..." or "/home/<name>/...", any user: the paths come from
// the server's machine) starts with "~".

#include <QtCore/QString>

namespace halvery::FolderPathDisplay {

// "/Users/u/code/app" -> "~/code/app", "/home/w" -> "~"; empty pieces after
// the user name are dropped ("/Users/u//code/" -> "~/code"). Any other path,
// "/users/u" (lower case) and "/Users" included, comes back unchanged.
[[nodiscard]] QString tilde(const QString &path);

} // namespace halvery::FolderPathDisplay
