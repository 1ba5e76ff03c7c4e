/*
 * Decides whether the running AppImage can be replaced, renames a download over it and builds the
 * command that starts it again. The functions share no state. install() sets the permissions
 * before it renames, so the app's path never names a new file that cannot be run.
 */
#include "app/updates/AppImageInstaller.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstdio>

namespace halvery::AppImageInstaller {

QString runningAppImage(const QString &environmentValue)
{
    if (environmentValue.isEmpty())
        return {};
    const QFileInfo file(environmentValue);
    if (!file.isAbsolute() || !file.isFile() || !file.isWritable())
        return {};
    // A rename changes the folder's entries, so a writable file in a read-only folder is not
    // enough.
    if (!QFileInfo(file.absolutePath()).isWritable())
        return {};
    return file.absoluteFilePath();
}

bool install(const QString &path, const QString &downloaded, QString *error)
{
    const QFileInfo old(path);
    // An old 0644 file gives 0755 and an old 0600 gives 0700; with no old file the start is 0644,
    // so 0755.
    QFileDevice::Permissions permissions = old.exists()
        ? old.permissions()
        : QFileDevice::Permissions(
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Executable for every class that may read it.
    if (permissions & QFileDevice::ReadOwner)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    if (!QFile::setPermissions(downloaded, permissions)) {
        if (error)
            *error = QStringLiteral("could not make the update executable");
        return false;
    }
    // rename() works only within one file system, hence a download in the same folder.
    if (::rename(QFile::encodeName(downloaded).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = qt_error_string(errno);
        return false;
    }
    return true;
}

// kill -0 sends no signal and only tests for the process, five times a second. exec then puts the
// program in the shell's place, so no shell stays behind.
QStringList relaunchCommand(const QString &path, qint64 pid)
{
    // $1 is the process to wait for, $0 the program: neither is ever part of
    // the script's text.
    return { QStringLiteral("/bin/sh"), QStringLiteral("-c"),
        QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$0\""), path,
        QString::number(pid) };
}

} // namespace halvery::AppImageInstaller
