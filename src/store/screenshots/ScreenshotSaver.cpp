/*
 * Turns a picture into a PNG file without replacing one that is there. save() copies its arguments
 * into a job for the shared DiskWriter, where pngOf() encodes and saveNow() chooses the folder,
 * writes and renames. The bytes and the write error travel back together, so a failed write still
 * delivers the PNG. The job uses static functions and copied values, so it does not need the saver
 * to live on.
 */
#include "store/screenshots/ScreenshotSaver.h"

#include "net/DiskWriter.h"
#include "net/OffThread.h"
#include "store/newsession/FolderPathDisplay.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>

namespace halvery {

QString ScreenshotFolder::defaultPath()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Used when the platform names no Documents folder.
    if (documents.isEmpty())
        documents = QDir::homePath() + QStringLiteral("/Documents");
    return QDir::cleanPath(documents + QStringLiteral("/screenshots"));
}

QString ScreenshotFolder::shown(const QString &path)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString clean = QDir::cleanPath(path);
    // The size check keeps a home of "/" from being shortened. The slash in the prefix test below
    // keeps neighbours apart: with home /home/u, /home/u/pics becomes ~/pics, but /home/u2 does
    // not match.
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
    // With "a.png" taken, base "a" and extension ".png" give "a_2.png", then "a_3.png". A dot in
    // first place belongs to the base, so ".png" would become ".png_2".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = base + u'_' + QString::number(n) + extension;
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

std::optional<ScreenshotSaveError> SystemScreenshotSaver::saveNow(
    const QByteArray &png, const QString &fileName, const std::optional<QString> &folder, const QString &defaultFolder)
{
    // A chosen folder that is gone falls back to the default one, silently.
    const QString target = folder && !folder->isEmpty() && QFileInfo(*folder).isDir() ? *folder : defaultFolder;
    const auto fail = [&target](const QString &reason) {
        return ScreenshotSaveError { QStringLiteral("Could not save to ") + ScreenshotFolder::shown(target)
            + QStringLiteral(": ") + reason };
    };
    // Also succeeds when the folder is already there.
    if (!QDir().mkpath(target))
        return fail(QStringLiteral("The folder could not be created."));
    // Written whole under a hidden name of its own (a new file: never one
    // that is there, nor a link), then renamed to the free name, which a
    // rename never takes from a file that is there.
    QFile written(QDir(target).filePath(
        QStringLiteral(".screenshot-%1.png").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))));
    if (!written.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(written.errorString());
    if (written.write(png) != png.size() || !written.flush()) {
        // Read before remove(), which resets the file's error. The remove keeps a partly written
        // hidden file from staying behind.
        const QString reason = written.errorString();
        written.remove();
        return fail(reason);
    }
    written.close();
    // The name can be taken between the check in freeName() and this call; the rename then fails
    // and is reported, and the other file stays.
    if (!written.rename(QDir(target).filePath(freeName(target, fileName)))) {
        const QString reason = written.errorString();
        written.remove();
        return fail(reason);
    }
    return std::nullopt;
}

QByteArray SystemScreenshotSaver::pngOf(const QImage &picture)
{
    QByteArray png;
    if (picture.isNull())
        return png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding may leave some bytes behind; clearing them lets callers read empty as no
    // PNG.
    if (!picture.save(&buffer, "PNG"))
        png.clear();
    return png;
}

void SystemScreenshotSaver::save(
    const QImage &picture, const QString &fileName, const std::optional<QString> &folder, Done done)
{
    struct Saved
    {
        QByteArray png;
        std::optional<ScreenshotSaveError> error;
    };
    // The default folder is copied in place of capturing `this`.
    std::function<Saved()> work = [picture, fileName, folder, defaultFolder = m_defaultFolder] {
        Saved saved { pngOf(picture), std::nullopt };
        if (!saved.png.isEmpty())
            saved.error = saveNow(saved.png, fileName, folder, defaultFolder);
        return saved;
    };
    runOffThread<Saved>(
        std::move(work),
        [done = std::move(done)](std::optional<Saved> saved, std::exception_ptr error) {
            if (!done)
                return;
            // A job that threw or gave no result has no PNG to hand on, so only a general message
            // is reported.
            if (error || !saved)
                done(QByteArray(), ScreenshotSaveError { QStringLiteral("Could not save the screenshot.") });
            else
                done(std::move(saved->png), std::move(saved->error));
        },
        DiskWriter::shared());
}

} // namespace halvery
