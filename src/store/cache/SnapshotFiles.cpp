#include "store/cache/SnapshotFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace halvery {

namespace {

constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kGroupOrOther
    = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

bool isPlain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_';
}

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
    QString id = QString::fromUtf8(utf8);
    // Only the canonical spelling names a session (no "%41" for "A").
    if (SnapshotFiles::fileId(id) != fileId)
        return std::nullopt;
    return id;
}

void SnapshotFiles::makeFolder() const
{
    const QString absolute = QDir(m_directory).absolutePath();
    if (!QFileInfo(absolute).isDir()) {
        // Create each missing level private, not with the process umask.
        QStringList missing;
        QString path = absolute;
        while (!path.isEmpty() && !QFileInfo::exists(path)) {
            missing.prepend(path);
            const QString parent = QFileInfo(path).path();
            if (parent == path)
                break;
            path = parent;
        }
        for (const QString &level : std::as_const(missing)) {
            if (!QDir().mkdir(level, kPrivateFolder) && !QFileInfo(level).isDir())
                throw SnapshotError(QStringLiteral("Could not create the folder %1.").arg(level));
        }
    }
    if (!QFileInfo(absolute).isDir())
        throw SnapshotError(QStringLiteral("%1 is not a folder.").arg(absolute));
    if ((QFile::permissions(absolute) & kGroupOrOther) != 0)
        QFile::setPermissions(absolute, kPrivateFolder);
}

void SnapshotFiles::write(const QString &name, const QByteArray &bytes) const
{
    makeFolder();
    const QString path = QDir(m_directory).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw SnapshotError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    file.setPermissions(kPrivateFile);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw SnapshotError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
}

std::optional<QByteArray> SnapshotFiles::read(const QString &name) const
{
    QFile file(QDir(m_directory).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool SnapshotFiles::remove(const QString &name) const
{
    return QFile::remove(QDir(m_directory).filePath(name));
}

QStringList SnapshotFiles::list() const
{
    return QDir(m_directory).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace halvery
