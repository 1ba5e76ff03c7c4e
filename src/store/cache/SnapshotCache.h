#pragma once

// The on-disk cache of one server's sessions: per session a meta file (the
// listed summary), a content file (board and newest chat items) and a draft
// file (an unsent composer draft), so the session list, the last shown
// content and unsent drafts survive a restart and an unreachable server.
//
// A value with no mutable state: copies used from several threads act on the
// same folder; every file is replaced atomically. Loads never fail (a file
// that cannot be read or decoded is skipped with a log line); saves throw
// SnapshotError.
//
// All caches of one folder share its SnapshotQueue, the thread that does the
// folder's disk work. writeLater() hands a write to it; the direct
// operations below first wait for the work handed in before them, so they
// see every earlier write (they are meant for that thread, tests and tools,
// not for the GUI thread).

#include "store/cache/SnapshotFiles.h"
#include "store/cache/SnapshotQueue.h"
#include "store/cache/SnapshotRecords.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>

namespace halvery {

struct SnapshotFileAccess
{
    enum class Kind { meta, content };
    enum class Operation { read, write };
    Kind kind = Kind::meta;
    Operation operation = Operation::read;
    bool onMainThread = false;

    bool operator==(const SnapshotFileAccess &) const = default;
};

class SnapshotCache
{
public:
    using AccessObserver = std::function<void(const SnapshotFileAccess &)>;

    // Content files keep at most this many chat items, the newest.
    static constexpr qsizetype kMaxChatItems = 200;

    explicit SnapshotCache(
        QString directory, AccessObserver onFileAccess = {}, std::shared_ptr<CacheDisk> disk = CacheDisk::standard());

    // The base folder: "snapshots" in the app's data folder (the temporary
    // folder when there is none).
    [[nodiscard]] static QString defaultDirectory();
    // The first server uses the base folder, every other one the subfolder
    // "server-" + its entry id.
    [[nodiscard]] static QString defaultDirectory(const QString &entryId, bool isFirst);

    [[nodiscard]] const QString &directory() const { return m_files.directory(); }
    // The thread that does this folder's disk work.
    [[nodiscard]] SnapshotQueue &queue() const { return *m_queue; }

    // The file of a record, for writeLater(); throws SnapshotError when the
    // record cannot be encoded. A content keeps its newest kMaxChatItems.
    [[nodiscard]] SnapshotFiles::FileWrite metaFile(const SessionMeta &meta) const;
    [[nodiscard]] SnapshotFiles::FileWrite contentFile(const QString &sessionId, const SessionContent &content) const;
    [[nodiscard]] SnapshotFiles::FileWrite draftFile(const CachedDraft &draft, const QString &sessionId) const;
    // Writes the files on the queue's thread, together with the other
    // writes waiting there, in their order; one failure keeps the later
    // files. Meta and content writes are reported as the save operations
    // report them. `done` runs on the queue's thread with the error text
    // (empty when all were written).
    void writeLater(SnapshotQueue::Encode encode, std::function<void(const QString &error)> done) const;

    // Every meta, newest `info.updatedAt` first (stable). Sessions that only
    // have an old single-file snapshot get a meta file written from it.
    [[nodiscard]] QList<SessionMeta> loadMetas() const;
    void saveMeta(const SessionMeta &meta) const;

    // Writes the content, keeping only the newest kMaxChatItems chat items.
    void saveContent(const QString &sessionId, const SessionContent &content) const;
    // The session's content file; nothing when absent or unreadable.
    [[nodiscard]] std::optional<SessionContent> loadContent(const QString &sessionId) const;

    void saveDraft(const CachedDraft &draft, const QString &sessionId) const;
    // Every readable draft with its session id, in folder order.
    [[nodiscard]] QList<std::pair<QString, CachedDraft>> loadDrafts() const;
    [[nodiscard]] std::optional<CachedDraft> loadDraft(const QString &sessionId) const;
    // Removes the session's draft file; a failure is ignored.
    void discardDraft(const QString &sessionId) const;

    // The sidebar's order and routines as last saved; nothing when absent or unreadable.
    [[nodiscard]] std::optional<CachedSidebar> loadSidebar() const;
    [[nodiscard]] SnapshotFiles::FileWrite sidebarFile(const CachedSidebar &sidebar) const;

    // Removes the session's three files (its meta and content only, when
    // `withDraft` is false); never fails.
    void remove(const QString &sessionId, bool withDraft = true) const;

    static inline const QString kMetaSuffix = QStringLiteral(".meta.json");
    static inline const QString kContentSuffix = QStringLiteral(".json");
    static inline const QString kDraftSuffix = QStringLiteral(".draft.json");
    // No session's file is named so ("+" is never in one).
    static inline const QString kSidebarFile = QStringLiteral("sidebar+routines.list");

private:
    void report(SnapshotFileAccess::Kind kind, SnapshotFileAccess::Operation operation) const;
    void reportWritten(const QString &name) const;
    // Waits for the work handed to the queue before (not on its own thread).
    void settle() const { m_queue->waitForIdle(); }
    template <class T> std::optional<T> decodeFile(const QString &name, const QByteArray &bytes) const;
    template <class T> [[nodiscard]] SnapshotFiles::FileWrite encodeRecord(const QString &name, const T &record) const;

    SnapshotFiles m_files;
    AccessObserver m_onFileAccess;
    std::shared_ptr<SnapshotQueue> m_queue;
};

} // namespace halvery
