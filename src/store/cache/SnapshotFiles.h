#pragma once

// The file mechanics under the snapshot cache: one folder per server, file
// names made from session ids, atomic private writes, listing and reading.
// No state besides the folder; safe to use from several threads at once.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <stdexcept>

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
    explicit SnapshotFiles(QString directory)
        : m_directory(std::move(directory))
    {
    }

    [[nodiscard]] const QString &directory() const { return m_directory; }

    // The file id of a session id: ordinary ids (letters, digits, '-', '.',
    // '_') stay as they are; every other byte of the UTF-8 form becomes
    // "%XX", and a final ".meta" or ".draft" has its dot escaped, so no two
    // ids share a file and no id can pose as another file kind. Throws
    // SnapshotError for an empty id.
    [[nodiscard]] static QString fileId(const QString &sessionId);
    // The session id back from a file id; nothing when it is not one.
    [[nodiscard]] static std::optional<QString> sessionId(const QString &fileId);

    // Creates the folder and any missing parents with mode 0700, then
    // replaces `name` atomically with `bytes` (mode 0600). Throws
    // SnapshotError; on failure the previous file is untouched.
    void write(const QString &name, const QByteArray &bytes) const;
    // The file's bytes; nothing when it cannot be read.
    [[nodiscard]] std::optional<QByteArray> read(const QString &name) const;
    // Removes the file; false when it could not be removed (or was absent).
    bool remove(const QString &name) const;
    // Names of the plain files in the folder, sorted; empty when the folder
    // cannot be listed.
    [[nodiscard]] QStringList list() const;

private:
    void makeFolder() const;

    QString m_directory;
};

} // namespace halvery
