#pragma once

// The file mechanics under the snapshot cache: one folder per server, file
// names made from session ids, atomic private writes, listing and reading.
// No state besides the folder; safe to use from several threads at once.
//
// A write goes to a new temporary file beside its target (mode 0600, named
// after the target plus "." and six letters or digits), is written without
// buffering with every result checked, flushed to disk, and only then
// renamed over the target; on any failure the target keeps its old content.

#include "store/cache/CacheDisk.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

class QDateTime;

namespace halvery {

// A cache write failed (folder, encoding or file); carries a readable text.
class SnapshotError : public std::runtime_error
{
public:
    explicit SnapshotError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};

class SnapshotFiles
{
public:
    explicit SnapshotFiles(QString directory, std::shared_ptr<CacheDisk> disk = CacheDisk::standard())
        : m_directory(std::move(directory))
        , m_disk(std::move(disk))
    {
    }

    [[nodiscard]] const QString &directory() const { return m_directory; }
    [[nodiscard]] const std::shared_ptr<CacheDisk> &disk() const { return m_disk; }

    // The file id of a session id: ordinary ids (letters, digits, '-', '.',
    // '_') stay as they are; every other byte of the UTF-8 form becomes
    // "%XX", and a final ".meta" or ".draft" has its dot escaped, so no two
    // ids share a file and no id can pose as another file kind. Throws
    // SnapshotError for an empty id.
    [[nodiscard]] static QString fileId(const QString &sessionId);
    // The session id back from a file id; nothing when it is not one.
    [[nodiscard]] static std::optional<QString> sessionId(const QString &fileId);

    struct FileWrite
    {
        QString name;
        QByteArray bytes;
    };

    // Creates the folder and any missing parents with mode 0700, then
    // replaces `name` atomically with `bytes` (mode 0600). Throws
    // SnapshotError; on failure the previous file is untouched.
    void write(const QString &name, const QByteArray &bytes) const;
    // What became of one group of writeGroups(): how many of its files
    // replaced their targets (in order) and why the rest did not.
    struct GroupResult
    {
        qsizetype written = 0;
        QString error;
    };
    // Writes groups of files with one flush for all of them: every file into
    // its temporary, all flushed, then each group's targets replaced in its
    // order. A group stops at its first failure, and the files it had not
    // replaced keep their old content.
    [[nodiscard]] QList<GroupResult> writeGroups(const QList<QList<FileWrite>> &groups) const;
    // The file's bytes; nothing when it cannot be read.
    [[nodiscard]] std::optional<QByteArray> read(const QString &name) const;
    // Removes the file; false when it could not be removed (or was absent).
    bool remove(const QString &name) const;
    // Names of the plain files in the folder, sorted; empty when the folder
    // cannot be listed. Temporaries of unfinished writes are left out.
    [[nodiscard]] QStringList list() const;

    // Whether a name is one of this cache's temporaries: a ".json" file name
    // followed by "." and six letters or digits.
    [[nodiscard]] static bool isTemporaryName(const QString &name);
    // Removes the temporaries last changed before `before`, left behind by
    // a process that ended in the middle of a write. Returns how many.
    qsizetype clearStaleTemporaries(const QDateTime &before) const;

private:
    void makeFolder() const;

    QString m_directory;
    std::shared_ptr<CacheDisk> m_disk;
};

} // namespace halvery
