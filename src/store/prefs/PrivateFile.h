#pragma once

// Files of the app's data are for the user alone: mode 0600 in folders of
// mode 0700. Settings files are written by QSettings, which creates its
// folder with the process umask and replaces the file keeping the mode the
// file already has; preparing the file before QSettings first writes it
// keeps every later version private.

#include <QtCore/QString>

namespace halvery::PrivateFile {

// Creates the missing folders above `path` with mode 0700 and makes the
// file's own folder 0700 (unless it is a shared one such as the home or the
// user's configuration folder); creates the file empty with mode 0600 when
// it is absent and takes group and other rights away when it has them.
// Returns false (with a log line) when any of this failed.
bool prepare(const QString &path);

} // namespace halvery::PrivateFile
