/*
 * Turns session ids into file names and back, and replaces cache files so that a reader sees
 * either the old content or the new. All writes run through writeGroups(), which takes its files
 * through fixed stages: private folder, temporaries, flush, close, rename, folder flush. Each
 * group carries its own error, and once that is set the group takes no further part except to have
 * its descriptors closed and its temporaries deleted. Reading, listing and removal work directly
 * on the folder, with list() hiding the temporaries and clearStaleTemporaries() deleting old ones.
 */
#include "store/cache/SnapshotFiles.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace halvery {

namespace {

constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// Mask that makeFolder() tests an existing folder against; one of these bits is enough to have the
// folder set back to owner-only.
constexpr QFile::Permissions kGroupOrOther
    = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// The bytes that fileId() leaves unescaped. '%' is not among them, so a literal '%' becomes "%25"
// and cannot be mistaken for an escape when sessionId() reads the name back. Bytes of multi-byte
// UTF-8 characters match no range, whether char is signed or not.
bool isPlain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_';
}

// ASCII only, unlike QChar::isLetterOrNumber(), which also accepts letters and digits of other
// scripts.
bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

QString failure(const QString &path, int error)
{
    return QStringLiteral("Could not write %1: %2").arg(path, qt_error_string(error));
}

// Writes all of `bytes`, going on after short writes and interruptions.
bool writeAll(CacheDisk &disk, int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = disk.write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // write() sets no errno when it returns 0, so one is set here for the callers that
            // build their message from errno.
            if (n == 0)
                errno = ENOSPC; // no progress and no error: the device is full
            return false;
        }
        data += n;
        left -= size_t(n);
    }
    return true;
}

// One file of a batch on its way: its open temporary and where it goes.
struct Staged
{
    // Holds a plain descriptor without a destructor, so writeGroups() itself has to close `fd` and
    // then rename or unlink `temporary` on each path.
    QString target;
    QByteArray temporary;
    int fd = -1;
};

// Accepts upper-case digits only, as fileId() writes them; "%2f" is therefore no valid escape.
// Returns -1 for anything else.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString SnapshotFiles::fileId(const QString &sessionId)
{
    if (sessionId.isEmpty())
        throw SnapshotError(QStringLiteral("A session without an id cannot be cached."));
    // Escaping works on UTF-8 bytes, not characters: "a/b" becomes "a%2Fb", and "é" becomes
    // "%C3%A9".
    const QByteArray utf8 = sessionId.toUtf8();
    QString out;
    out.reserve(utf8.size());
    static const char hex[] = "0123456789ABCDEF";
    for (char c : utf8) {
        if (isPlain(c)) {
            out.append(QLatin1Char(c));
        } else {
            const auto b = static_cast<unsigned char>(c);
            out.append(u'%');
            out.append(QLatin1Char(hex[b >> 4]));
            out.append(QLatin1Char(hex[b & 0xF]));
        }
    }
    // "x.meta" must not write "x.meta.json", the meta file of "x".
    for (const QLatin1StringView kind : { QLatin1StringView(".meta"), QLatin1StringView(".draft") }) {
        if (out.endsWith(kind)) {
            // Only the dot is replaced: in "x.meta" it sits at 6 - 5 = 1, which gives "x%2Emeta".
            // One pass is enough, since a name ends in at most one of the two kinds.
            out.replace(out.size() - kind.size(), 1, QStringLiteral("%2E"));
            break;
        }
    }
    return out;
}

std::optional<QString> SnapshotFiles::sessionId(const QString &fileId)
{
    if (fileId.isEmpty())
        return std::nullopt;
    QByteArray utf8;
    utf8.reserve(fileId.size());
    for (qsizetype i = 0; i < fileId.size(); ++i) {
        const QChar c = fileId.at(i);
        if (c == u'%') {
            // Both digits must lie inside the name: for "%4" the size is 2 and 0 + 2 >= 2, so it
            // is rejected, while "%41" passes.
            if (i + 2 >= fileId.size())
                return std::nullopt;
            const int hi = hexValue(fileId.at(i + 1));
            const int lo = hexValue(fileId.at(i + 2));
            if (hi < 0 || lo < 0)
                return std::nullopt;
            utf8.append(char(hi * 16 + lo));
            i += 2;
        } else if (c.unicode() < 0x80 && isPlain(char(c.unicode()))) {
            utf8.append(char(c.unicode()));
        } else {
            return std::nullopt;
        }
    }
    // Malformed UTF-8 turns into replacement characters here, which encode differently from the
    // input, so the comparison below rejects it. The same comparison rejects "x.meta", whose
    // canonical form is "x%2Emeta".
    QString id = QString::fromUtf8(utf8);
    // Only the canonical spelling names a session (no "%41" for "A").
    if (SnapshotFiles::fileId(id) != fileId)
        return std::nullopt;
    return id;
}

void SnapshotFiles::makeFolder() const
{
    m_disk->touched();
    const QString absolute = QDir(m_directory).absolutePath();
    if (!QFileInfo(absolute).isDir()) {
        // Create each missing level private, not with the process umask.
        QStringList missing;
        QString path = absolute;
        // Collects the missing levels from the innermost outwards, prepending each so that parents
        // come first: with only /a present, /a/b/c gives /a/b, then /a/b/c. The loop ends at the
        // root, which is its own parent.
        while (!path.isEmpty() && !QFileInfo::exists(path)) {
            missing.prepend(path);
            const QString parent = QFileInfo(path).path();
            if (parent == path)
                break;
            path = parent;
        }
        for (const QString &level : std::as_const(missing)) {
            // A failed mkdir is accepted when the folder exists by now, as another thread or
            // process may have made it in between.
            if (!QDir().mkdir(level, kPrivateFolder) && !QFileInfo(level).isDir())
                throw SnapshotError(QStringLiteral("Could not create the folder %1.").arg(level));
        }
    }
    if (!QFileInfo(absolute).isDir())
        throw SnapshotError(QStringLiteral("%1 is not a folder.").arg(absolute));
    // Also covers a folder that existed before with wider permissions. Only the cache folder
    // itself is tightened, not parents that were already there.
    if ((QFile::permissions(absolute) & kGroupOrOther) != 0)
        QFile::setPermissions(absolute, kPrivateFolder);
}

void SnapshotFiles::write(const QString &name, const QByteArray &bytes) const
{
    // One group with one file makes the flush count in writeGroups() 1, so only this file is
    // synced and not the whole file system.
    const GroupResult result = writeGroups({ { FileWrite { name, bytes } } }).value(0);
    if (!result.error.isEmpty())
        throw SnapshotError(result.error);
}

QList<SnapshotFiles::GroupResult> SnapshotFiles::writeGroups(const QList<QList<FileWrite>> &groups) const
{
    // `results`, `errors` and `staged` all share the index of `groups`. An empty error means that
    // the group is still good, so a group without files ends as a success with nothing written.
    QList<GroupResult> results(groups.size());
    QStringList errors(groups.size());
    try {
        makeFolder();
    } catch (const SnapshotError &e) {
        // Without the folder no file can be written, so every group gets the same error.
        for (GroupResult &result : results)
            result.error = e.message();
        return results;
    }
    const QDir dir(m_directory);
    QList<QList<Staged>> staged(groups.size());

    // Every file into its own temporary, nothing buffered, every result checked.
    for (qsizetype g = 0; g < groups.size(); ++g) {
        for (const FileWrite &file : groups.at(g)) {
            const QString path = dir.filePath(file.name);
            // The temporary lies in the target's own folder because rename() replaces a file
            // atomically only within one file system. mkostemp() overwrites the six X in place, so
            // `temporary` then holds the real name.
            Staged s { path, QFile::encodeName(path) + ".XXXXXX" };
            m_disk->touched();
            s.fd = ::mkostemp(s.temporary.data(), O_CLOEXEC); // mode 0600
            if (s.fd < 0) {
                errors[g] = failure(path, errno);
                break;
            }
            // Staged before the write, so that a file whose write fails is still closed and
            // deleted below.
            staged[g].append(s);
            if (!writeAll(*m_disk, s.fd, file.bytes)) {
                errors[g] = failure(path, errno);
                break;
            }
        }
    }
    // One flush for the batch: a single file is flushed alone; several are
    // flushed with their file system in one call, which carries them all
    // (a failure there fails every group, as it cannot say whose data was
    // lost). Then each file is closed, and a close can report a late write
    // error too.
    qsizetype toFlush = 0;
    // One descriptor is enough to name the file system, as all the temporaries lie in the same
    // folder.
    int anyFd = -1;
    for (qsizetype g = 0; g < staged.size(); ++g) {
        if (!errors.at(g).isEmpty())
            continue;
        // Counts files of good groups only. Good groups of two and one files give 3 and one
        // syncAll(); if the first group has failed, 1 is left and that file is synced alone.
        toFlush += staged.at(g).size();
        if (!staged.at(g).isEmpty())
            anyFd = staged.at(g).first().fd;
    }
    if (toFlush > 1 && m_disk->syncAll(anyFd) != 0) {
        // Saved at once, because the calls in the loop could change errno before the messages are
        // built.
        const int error = errno;
        for (qsizetype g = 0; g < staged.size(); ++g) {
            if (errors.at(g).isEmpty() && !staged.at(g).isEmpty())
                errors[g] = failure(staged.at(g).first().target, error);
        }
    }
    for (qsizetype g = 0; g < staged.size(); ++g) {
        for (Staged &s : staged[g]) {
            if (toFlush == 1 && errors.at(g).isEmpty() && m_disk->sync(s.fd) != 0)
                errors[g] = failure(s.target, errno);
            // Runs for failed groups too, or their descriptors would leak. The check for an empty
            // error keeps the first cause as the one reported.
            if (::close(s.fd) != 0 && errors.at(g).isEmpty())
                errors[g] = failure(s.target, errno);
            s.fd = -1;
        }
    }
    // Only whole, flushed files replace their targets, in each group's order.
    bool replaced = false;
    for (qsizetype g = 0; g < staged.size(); ++g) {
        for (const Staged &s : std::as_const(staged[g])) {
            if (errors.at(g).isEmpty()) {
                m_disk->touched();
                if (::rename(s.temporary.constData(), QFile::encodeName(s.target).constData()) == 0) {
                    replaced = true;
                    // Counts a prefix of the group: if the first of two files is renamed and the
                    // second fails, `written` is 1 and the error is set, and the first keeps its
                    // new content.
                    ++results[g].written;
                    continue;
                }
                // Setting the error sends the group's remaining files past the rename, so their
                // temporaries are unlinked and a later file never replaces its target after an
                // earlier one has failed.
                errors[g] = failure(s.target, errno);
            }
            ::unlink(s.temporary.constData());
        }
    }
    if (replaced) {
        // The new names last across a power loss.
        const int folder
            = ::open(QFile::encodeName(dir.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    for (qsizetype g = 0; g < results.size(); ++g)
        results[g].error = errors.at(g);
    return results;
}

std::optional<QByteArray> SnapshotFiles::read(const QString &name) const
{
    m_disk->touched();
    QFile file(QDir(m_directory).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() may return the part read before an error, so the error is checked afterwards. An
    // empty file gives empty bytes, not nullopt.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool SnapshotFiles::remove(const QString &name) const
{
    m_disk->touched();
    return QFile::remove(QDir(m_directory).filePath(name));
}

QStringList SnapshotFiles::list() const
{
    m_disk->touched();
    // Hidden files are included because a session id may begin with a dot, which fileId() keeps.
    QStringList names = QDir(m_directory).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.removeIf([](const QString &name) { return isTemporaryName(name); });
    return names;
}

bool SnapshotFiles::isTemporaryName(const QString &name)
{
    constexpr qsizetype kRandom = 6;
    const qsizetype dot = name.size() - kRandom - 1;
    // For "a.json.AbC123" the size is 13 and `dot` is 13 - 6 - 1 = 6. The minimum of 6 demands at
    // least one character before ".json".
    if (dot < 6 || name.at(dot) != u'.' || !QStringView(name).first(dot).endsWith(u".json"))
        return false;
    for (qsizetype i = dot + 1; i < name.size(); ++i) {
        if (!isAsciiAlnum(name.at(i)))
            return false;
    }
    return true;
}

qsizetype SnapshotFiles::clearStaleTemporaries(const QDateTime &before) const
{
    m_disk->touched();
    const QDir dir(m_directory);
    qsizetype removed = 0;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!isTemporaryName(name))
            continue;
        const QString path = dir.filePath(name);
        // The age check spares temporaries that another writer may still be filling; one changed
        // exactly at `before` stays as well.
        if (QFileInfo(path).lastModified() < before && QFile::remove(path))
            ++removed;
    }
    return removed;
}

} // namespace halvery
