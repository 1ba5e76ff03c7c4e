#include "app/updates/AppImageInstaller.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace halvery::AppImageInstaller {

QString runningAppImage(const QString &environmentValue)
{
    if (environmentValue.isEmpty())
        return {};
    const QFileInfo file(environmentValue);
    if (!file.isAbsolute() || !file.isFile() || !file.isWritable())
        return {};
    if (!QFileInfo(file.absolutePath()).isWritable())
        return {};
    return file.absoluteFilePath();
}

bool replace(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo old(path);
    QFileDevice::Permissions permissions = old.exists()
        ? old.permissions()
        : QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther);
    // Executable for every class that may read it.
    if (permissions & QFileDevice::ReadOwner)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.setPermissions(permissions)) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QFile::setPermissions(path, permissions);
    return true;
}

QStringList relaunchCommand(const QString &path, qint64 pid)
{
    // $1 is the process to wait for, $0 the program: neither is ever part of
    // the script's text.
    return { QStringLiteral("/bin/sh"), QStringLiteral("-c"),
        QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$0\""), path,
        QString::number(pid) };
}

} // namespace halvery::AppImageInstaller
