#pragma once

// Saving a finished screenshot: into the folder the person chose, kept as a
// path (a folder that no longer exists falls back to the default one), else
// into "screenshots" in the Documents folder. The folder is made with its
// parents; a name already taken becomes name_2.png, name_3.png, …. The
// picture is made a PNG and written on the disk writer's thread (DiskWriter:
// in order with the app's other writes, and waited for when the process
// ends), under a hidden name of its own first and then given its name, never
// over a file that is there. A failure names the folder, the home folder
// shortened to "~".

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <optional>

namespace halvery {

struct ScreenshotSaveError
{
    QString message;
};

class ScreenshotSaving
{
public:
    // The picture as a PNG (none: there was no picture, and nothing was
    // written), and the failure to write it.
    using Done = std::function<void(QByteArray png, std::optional<ScreenshotSaveError>)>;
    virtual ~ScreenshotSaving() = default;
    // Makes `picture` a PNG and writes it into the folder as `fileName` (or
    // the next free name); `done` runs on the calling thread and must check
    // itself that what it touches still exists.
    virtual void save(const QImage &picture, const QString &fileName, const std::optional<QString> &folder, Done done)
        = 0;
};

namespace ScreenshotFolder {
// The Documents folder's "screenshots".
[[nodiscard]] QString defaultPath();
// The path with the home folder written "~" (any other home as
// FolderPathDisplay shows it).
[[nodiscard]] QString shown(const QString &path);
} // namespace ScreenshotFolder

class SystemScreenshotSaver final : public ScreenshotSaving
{
public:
    explicit SystemScreenshotSaver(QString defaultFolder = ScreenshotFolder::defaultPath());
    void save(const QImage &picture, const QString &fileName, const std::optional<QString> &folder, Done done) override;

    // The picture as a PNG; none for no picture.
    [[nodiscard]] static QByteArray pngOf(const QImage &picture);

    // The work itself, on the calling thread: the folder used, made with its
    // parents, the first free name, the file.
    [[nodiscard]] static std::optional<ScreenshotSaveError> saveNow(const QByteArray &png, const QString &fileName,
        const std::optional<QString> &folder, const QString &defaultFolder);
    // name.png, then name_2.png, name_3.png, … : the first that is free in `folder`.
    [[nodiscard]] static QString freeName(const QString &folder, const QString &fileName);

private:
    QString m_defaultFolder;
};

} // namespace halvery
