#pragma once

// Installing a verified AppImage: the new file replaces the running one in
// one step (written beside it and renamed over it, executable), and the app
// starts again from it once this process has ended.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace halvery::AppImageInstaller {

// The running AppImage when `$APPIMAGE` names a file this user may replace
// (the file and its folder writable); empty otherwise.
[[nodiscard]] QString runningAppImage(const QString &environmentValue);
// Replaces `path` with the file `downloaded` (in the same folder) in one
// rename, executable by whoever could run the old file. False with `error`
// set when it could not; the old file is then left as it was.
bool install(const QString &path, const QString &downloaded, QString *error);
// The detached command that waits until process `pid` has ended and then
// starts `path` (program first).
[[nodiscard]] QStringList relaunchCommand(const QString &path, qint64 pid);

} // namespace halvery::AppImageInstaller
