/*
 * Turns records into named JSON files and back, and orders the reads, writes and migration of one
 * folder. Direct saves encode first, then wait in settle() for queued work, then use m_files;
 * writeLater() hands its encoder to the shared queue instead. A file name is the session's
 * SnapshotFiles::fileId() plus a suffix for the kind of record. The content suffix also ends meta
 * and draft names, so code that sorts names must test the longer suffixes as well. A decoding
 * failure becomes a log line and an absent value, an encoding failure a SnapshotError.
 */
#include "store/cache/SnapshotCache.h"

#include "wire/coding/WireRecordCodec.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSnapshots, "io.corbelt.quorvane.store.snapshots")

namespace halvery {

namespace {

// What an old single-file snapshot holds besides its content.
struct LegacySnapshotHeader
{
    SessionInfo info;
    double savedAt = 0;

    static auto wireFields()
    {
        using namespace wire;
        return std::make_tuple(req("info", &LegacySnapshotHeader::info));
    }
    // savedAt is not among the declared fields, so these hooks fill it from the raw object, one
    // for each form the decoder may pass.
    void afterDecode(const QJsonObject &object) { savedAt = snapshot::readSavedAt(object); }
    void afterDecode(const wire::DomValue &object) { savedAt = snapshot::readSavedAt(object); }
};

bool onMainThread()
{
    // Without an application object there is no main thread to compare with, and the answer is
    // false.
    const auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// The queue is looked up by the folder as m_files holds it, since the parameter has been moved
// from by then. This needs m_files to stay declared before m_queue.
SnapshotCache::SnapshotCache(QString directory, AccessObserver onFileAccess, std::shared_ptr<CacheDisk> disk)
    : m_files(std::move(directory), std::move(disk))
    , m_onFileAccess(std::move(onFileAccess))
    , m_queue(SnapshotQueue::forFolder(m_files.directory()))
{
}

QString SnapshotCache::defaultDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("snapshots"));
}

QString SnapshotCache::defaultDirectory(const QString &entryId, bool isFirst)
{
    if (isFirst)
        return defaultDirectory();
    // Entry ids are ours (UUIDs) and stay unchanged; anything else is made
    // safe for a folder name the same way session ids are.
    return QDir(defaultDirectory()).filePath(QStringLiteral("server-") + SnapshotFiles::fileId(entryId));
}

void SnapshotCache::report(SnapshotFileAccess::Kind kind, SnapshotFileAccess::Operation operation) const
{
    // The observer runs on the thread that did the access, which is also the thread the flag
    // describes.
    if (m_onFileAccess)
        m_onFileAccess(SnapshotFileAccess { kind, operation, onMainThread() });
}

template <class T> std::optional<T> SnapshotCache::decodeFile(const QString &name, const QByteArray &bytes) const
{
    try {
        return wire::decodeJson<T>(bytes);
    } catch (const wire::DecodeError &e) {
        qCWarning(lcSnapshots).noquote() << "Skipping unreadable cache file" << QDir(directory()).filePath(name) << ":"
                                         << e.description();
        return std::nullopt;
    }
}

void SnapshotCache::reportWritten(const QString &name) const
{
    // The meta suffix must be tested first, as such a name would otherwise count as content in the
    // branch below. Drafts and the sidebar go unreported: SnapshotFileAccess has no kind for them.
    if (name.endsWith(kMetaSuffix))
        report(SnapshotFileAccess::Kind::meta, SnapshotFileAccess::Operation::write);
    else if (!name.endsWith(kDraftSuffix) && name != kSidebarFile)
        report(SnapshotFileAccess::Kind::content, SnapshotFileAccess::Operation::write);
}

QList<SessionMeta> SnapshotCache::loadMetas() const
{
    settle();
    QStringList kept;
    for (const QString &name : m_files.list()) {
        // Meta names pass this test too, since ".meta.json" ends in ".json". The sidebar file
        // falls out by its ".list" ending.
        if (name.endsWith(kContentSuffix) && !name.endsWith(kDraftSuffix))
            kept.append(name);
    }
    QList<SessionMeta> result;
    QSet<QString> withMeta;
    for (const QString &name : std::as_const(kept)) {
        if (!name.endsWith(kMetaSuffix))
            continue;
        // Noted before the read, so a session whose meta is unreadable is not rebuilt from its
        // content below. "abc.meta.json" is noted as "abc".
        withMeta.insert(name.chopped(kMetaSuffix.size()));
        const auto bytes = m_files.read(name);
        if (!bytes)
            continue;
        report(SnapshotFileAccess::Kind::meta, SnapshotFileAccess::Operation::read);
        if (auto meta = decodeFile<SessionMeta>(name, *bytes))
            result.append(std::move(*meta));
    }
    for (const QString &name : std::as_const(kept)) {
        if (name.endsWith(kMetaSuffix))
            continue;
        // In the ordinary case "abc.json" finds "abc" here and is skipped without being opened,
        // which keeps large content files out of listing the sessions.
        if (withMeta.contains(name.chopped(kContentSuffix.size())))
            continue;
        const auto bytes = m_files.read(name);
        if (!bytes)
            continue;
        report(SnapshotFileAccess::Kind::content, SnapshotFileAccess::Operation::read);
        // A current content file has no "info": it is not a legacy snapshot.
        const QJsonValue json = [&] {
            try {
                return wire::parseJson(*bytes);
            } catch (const wire::DecodeError &) {
                return QJsonValue();
            }
        }();
        if (!json.isObject() || !json.toObject().contains(QLatin1StringView("info"))) {
            // A parse failure arrives here as a null value and is logged. An object without "info"
            // is a valid content file that merely lacks its meta, so it is passed over silently.
            if (!json.isObject())
                qCWarning(lcSnapshots).noquote()
                    << "Skipping unreadable cache file" << QDir(directory()).filePath(name);
            continue;
        }
        const auto header = decodeFile<LegacySnapshotHeader>(name, *bytes);
        if (!header)
            continue;
        if (header->info.id.isEmpty())
            continue;
        // Files of ids with characters outside the plain set were once named
        // differently; the meta (and a copy of the content) go under the
        // current name, and a session already migrated is not listed twice.
        const QString id = SnapshotFiles::fileId(header->info.id);
        if (withMeta.contains(id))
            continue;
        withMeta.insert(id);
        SessionMeta meta { header->info, header->savedAt };
        try {
            // A content already stored under the current name is kept. Say old.json holds an id
            // that maps to "new": new.json and new.meta.json are written and old.json stays. The
            // next load parses old.json again, but finds "new" in withMeta and skips it.
            if (id + kContentSuffix != name && !m_files.read(id + kContentSuffix))
                m_files.write(id + kContentSuffix, *bytes);
            // Comes after the copy: if the copy throws, no meta is written, and the next load
            // tries the migration again.
            saveMeta(meta);
        } catch (const SnapshotError &e) {
            qCWarning(lcSnapshots).noquote() << "Could not migrate" << name << ":" << e.message();
        }
        // The session is listed even when its migration failed, since the header was read in full.
        result.append(std::move(meta));
    }
    // Equal times keep their order, so sessions read from meta files stay ahead of those migrated
    // just now.
    std::stable_sort(result.begin(), result.end(),
        [](const SessionMeta &a, const SessionMeta &b) { return a.info.updatedAt > b.info.updatedAt; });
    return result;
}

template <class T> SnapshotFiles::FileWrite SnapshotCache::encodeRecord(const QString &name, const T &record) const
{
    try {
        return { name, wire::encodeJson(record) };
    } catch (const wire::EncodeError &e) {
        // Translated so that callers of the save operations have one exception type to handle for
        // encoding and disk errors.
        throw SnapshotError(QStringLiteral("Could not encode %1: %2").arg(name, e.reason()));
    }
}

SnapshotFiles::FileWrite SnapshotCache::metaFile(const SessionMeta &meta) const
{
    return encodeRecord(SnapshotFiles::fileId(meta.info.id) + kMetaSuffix, meta);
}

SnapshotFiles::FileWrite SnapshotCache::contentFile(const QString &sessionId, const SessionContent &content) const
{
    const QString name = SnapshotFiles::fileId(sessionId) + kContentSuffix;
    if (content.chat.size() <= kMaxChatItems)
        return encodeRecord(name, content);
    // Of 250 chat items, sliced(50) keeps items 50 to 249, so the newest are expected at the end
    // of the list. The copy is made just for chats above the limit.
    const SessionContent capped { content.board, content.chat.sliced(content.chat.size() - kMaxChatItems),
        content.savedAt };
    return encodeRecord(name, capped);
}

SnapshotFiles::FileWrite SnapshotCache::sidebarFile(const CachedSidebar &sidebar) const
{
    return encodeRecord(kSidebarFile, sidebar);
}

std::optional<CachedSidebar> SnapshotCache::loadSidebar() const
{
    settle();
    const auto bytes = m_files.read(kSidebarFile);
    if (!bytes)
        return std::nullopt;
    return decodeFile<CachedSidebar>(kSidebarFile, *bytes);
}

SnapshotFiles::FileWrite SnapshotCache::draftFile(const CachedDraft &draft, const QString &sessionId) const
{
    return encodeRecord(SnapshotFiles::fileId(sessionId) + kDraftSuffix, draft);
}

void SnapshotCache::writeLater(SnapshotQueue::Encode encode, std::function<void(const QString &)> done) const
{
    // The callback captures a copy of the cache, because this object may be gone by the time the
    // queue's thread runs it.
    m_queue->write(m_files, std::move(encode),
        [cache = *this, done = std::move(done)](const QStringList &written, const QString &error) {
            // Written files are reported whatever the error text says, and before done runs, so an
            // observer has heard of them by then.
            for (const QString &name : written)
                cache.reportWritten(name);
            if (done)
                done(error);
        });
}

void SnapshotCache::saveMeta(const SessionMeta &meta) const
{
    // Encoding comes first, so a record that cannot be encoded throws before any waiting and
    // leaves the existing file as it was.
    const SnapshotFiles::FileWrite file = metaFile(meta);
    // Without this wait an older write still in the queue could land after this one and replace
    // the newer record.
    settle();
    m_files.write(file.name, file.bytes);
    reportWritten(file.name);
}

void SnapshotCache::saveContent(const QString &sessionId, const SessionContent &content) const
{
    const SnapshotFiles::FileWrite file = contentFile(sessionId, content);
    settle();
    m_files.write(file.name, file.bytes);
    reportWritten(file.name);
}

std::optional<SessionContent> SnapshotCache::loadContent(const QString &sessionId) const
{
    if (sessionId.isEmpty())
        return std::nullopt;
    settle();
    const QString name = SnapshotFiles::fileId(sessionId) + kContentSuffix;
    const auto bytes = m_files.read(name);
    if (!bytes)
        return std::nullopt;
    // Reported once the bytes are read, so a file that then fails to decode counts as an access
    // too.
    report(SnapshotFileAccess::Kind::content, SnapshotFileAccess::Operation::read);
    return decodeFile<SessionContent>(name, *bytes);
}

void SnapshotCache::saveDraft(const CachedDraft &draft, const QString &sessionId) const
{
    const SnapshotFiles::FileWrite file = draftFile(draft, sessionId);
    settle();
    m_files.write(file.name, file.bytes);
}

QList<std::pair<QString, CachedDraft>> SnapshotCache::loadDrafts() const
{
    settle();
    QList<std::pair<QString, CachedDraft>> result;
    for (const QString &name : m_files.list()) {
        if (!name.endsWith(kDraftSuffix))
            continue;
        // The returned id comes from the file name alone, so a name that cannot be turned back
        // into an id drops the draft, however readable its content is.
        const auto id = SnapshotFiles::sessionId(name.chopped(kDraftSuffix.size()));
        if (!id) {
            qCWarning(lcSnapshots).noquote() << "Skipping draft file with a name of no session:" << name;
            continue;
        }
        const auto bytes = m_files.read(name);
        if (!bytes)
            continue;
        if (auto draft = decodeFile<CachedDraft>(name, *bytes))
            result.append({ *id, std::move(*draft) });
    }
    return result;
}

std::optional<CachedDraft> SnapshotCache::loadDraft(const QString &sessionId) const
{
    if (sessionId.isEmpty())
        return std::nullopt;
    settle();
    const QString name = SnapshotFiles::fileId(sessionId) + kDraftSuffix;
    const auto bytes = m_files.read(name);
    if (!bytes)
        return std::nullopt;
    return decodeFile<CachedDraft>(name, *bytes);
}

void SnapshotCache::discardDraft(const QString &sessionId) const
{
    if (sessionId.isEmpty())
        return;
    // A save still waiting in the queue would bring the file back after its removal, so it has to
    // finish first.
    settle();
    m_files.remove(SnapshotFiles::fileId(sessionId) + kDraftSuffix);
}

void SnapshotCache::remove(const QString &sessionId, bool withDraft) const
{
    if (sessionId.isEmpty())
        return;
    settle();
    const QString id = SnapshotFiles::fileId(sessionId);
    // The content goes before the meta. If removal stopped after taking just the meta, an old
    // single-file snapshot left behind would get a new meta from the next loadMetas(), and the
    // session would be listed again.
    m_files.remove(id + kContentSuffix);
    m_files.remove(id + kMetaSuffix);
    if (withDraft)
        m_files.remove(id + kDraftSuffix);
}

} // namespace halvery
