#include "store/screenshots/ScreenshotSaver.h"

#include "net/OffThread.h"
#include "store/newsession/FolderPathDisplay.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace halvery {

QString ScreenshotFolder::defaultPath()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath() + QStringLiteral("/Documents");
    return QDir::cleanPath(documents + QStringLiteral("/screenshots"));
}

QString ScreenshotFolder::shown(const QString &path)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString clean = QDir::cleanPath(path);
    if (home.size() > 1 && clean == home)
        return QStringLiteral("~");
    if (home.size() > 1 && clean.startsWith(home + u'/'))
        return u'~' + clean.mid(home.size());
    return FolderPathDisplay::tilde(clean);
}

SystemScreenshotSaver::SystemScreenshotSaver(QString defaultFolder)
    : m_defaultFolder(std::move(defaultFolder))
{
}

QString SystemScreenshotSaver::freeName(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(fileName)))
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = base + u'_' + QString::number(n) + extension;
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

std::optional<ScreenshotSaveError> SystemScreenshotSaver::saveNow(const QString &file, const QString &fileName,
    const std::optional<QString> &folder, const QString &defaultFolder)
{
    // A chosen folder that is gone falls back to the default one, silently.
    const QString target = folder && !folder->isEmpty() && QFileInfo(*folder).isDir() ? *folder : defaultFolder;
    const auto fail = [&target](const QString &reason) {
        return ScreenshotSaveError { QStringLiteral("Could not save to ") + ScreenshotFolder::shown(target)
            + QStringLiteral(": ") + reason };
    };
    if (!QDir().mkpath(target))
        return fail(QStringLiteral("The folder could not be created."));
    QFile source(file);
    const QString destination = QDir(target).filePath(freeName(target, fileName));
    if (!source.copy(destination))
        return fail(source.errorString());
    return std::nullopt;
}

void SystemScreenshotSaver::save(const QString &file, const QString &fileName, const std::optional<QString> &folder,
    Done done)
{
    using Result = std::optional<ScreenshotSaveError>;
    runOffThread<Result>(
        [file, fileName, folder, defaultFolder = m_defaultFolder] {
            return saveNow(file, fileName, folder, defaultFolder);
        },
        [done = std::move(done)](std::optional<Result> result, std::exception_ptr error) {
            if (!done)
                return;
            if (error || !result)
                done(ScreenshotSaveError { QStringLiteral("Could not save the screenshot.") });
            else
                done(*result);
        });
}

} // namespace halvery
