/*
 * Gives a file and its folder access for their owner alone. prepare() creates the missing folders,
 * narrows the file's own folder unless isSharedFolder() matches it, then creates the file if it is
 * absent and narrows that too. Failing to create something ends the call at once; failing to
 * narrow is logged and makes the result false, but the remaining steps still run.
 */
#include "store/prefs/PrivateFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPrivateFile, "io.corbelt.quorvane.prefs")

namespace halvery::PrivateFile {

namespace {

constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kGroupOrOther
    = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// Folders other programs keep their files in too: never narrowed.
bool isSharedFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (clean == QDir::cleanPath(QDir::homePath()) || clean == QDir::cleanPath(QDir::tempPath())
        || clean == QDir::rootPath())
        return true;
    for (const auto location : { QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation,
             QStandardPaths::GenericCacheLocation, QStandardPaths::HomeLocation }) {
        for (const QString &shared : QStandardPaths::standardLocations(location)) {
            // Exact matches only: a program's own folder below one of these is not shared and does
            // get narrowed.
            if (clean == QDir::cleanPath(shared))
                return true;
        }
    }
    return false;
}

// Drops the group and other bits and adds `keep`: a file of 0644 becomes 0600. A path without such
// bits is left as it is, so a folder of 0500 is not widened to 0700.
bool narrow(const QString &path, QFile::Permissions keep)
{
    const QFile::Permissions now = QFile::permissions(path);
    if ((now & kGroupOrOther) == 0)
        return true;
    return QFile::setPermissions(path, (now & ~kGroupOrOther) | keep);
}

} // namespace

bool prepare(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    const QString folder = info.absolutePath();
    QStringList missing;
    // Walks up to the first folder that exists, prepending, so that each parent is made before its
    // child: with only /a present, /a/b/c/f gives /a/b, then /a/b/c. The root is its own parent
    // and ends the walk.
    for (QString level = folder; !level.isEmpty() && !QFileInfo::exists(level);) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).absolutePath();
        if (parent == level)
            break;
        level = parent;
    }
    for (const QString &level : std::as_const(missing)) {
        // mkdir also fails when another process has just made the folder, which serves as well.
        if (!QDir().mkdir(level, kPrivateFolder) && !QFileInfo(level).isDir()) {
            qCCritical(lcPrivateFile).noquote() << "Could not create the folder" << level;
            return false;
        }
    }
    bool ok = true;
    if (!isSharedFolder(folder) && !narrow(folder, kPrivateFolder)) {
        qCCritical(lcPrivateFile).noquote() << "Could not make the folder" << folder << "private";
        ok = false;
    }
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    // Without O_TRUNC an existing file keeps its content. The mode applies only to a file created
    // here, hence the narrowing below.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCCritical(lcPrivateFile).noquote()
            << "Could not create" << info.absoluteFilePath() << ":" << qt_error_string(errno);
        return false;
    }
    ::close(fd);
    if (!narrow(info.absoluteFilePath(), kPrivateFile)) {
        qCCritical(lcPrivateFile).noquote() << "Could not make" << info.absoluteFilePath() << "private";
        ok = false;
    }
    return ok;
}

} // namespace halvery::PrivateFile
