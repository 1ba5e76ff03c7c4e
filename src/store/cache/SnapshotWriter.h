#pragma once

// Keeps one server's snapshot cache current and does its disk work off the
// GUI thread: a live session's info and its content (shown board and chat)
// are written a delay (one second in the live stores) after their last
// change, per session and per kind; drafts are written, read and removed,
// and cached metas, drafts and contents read, all on the cache folder's
// thread (SnapshotQueue) in the order they were asked for. Only sessions
// whose chat arrived live in this run are written, and the infos of those
// whose copy is already on disk (so that copy follows every later list). Results come back on the
// thread that owns the writer (the GUI thread), which never touches the
// disk itself.

#include "net/Clock.h"
#include "store/cache/SnapshotCache.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

namespace halvery {

class SessionState;

class SnapshotWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kSaveDelayMs = 1000;

    // What the writer reads of its store, on the owning thread.
    struct Source
    {
        std::function<bool(const QString &id)> isLiveData;
        std::function<std::optional<SessionInfo>(const QString &id)> info;
        std::function<SessionState *(const QString &id)> state;
    };

    SnapshotWriter(
        SnapshotCache cache, Clock &clock, Source source, qint64 saveDelayMs = kSaveDelayMs, QObject *parent = nullptr);
    // Waits for the work handed to the cache's thread.
    ~SnapshotWriter() override;

    [[nodiscard]] const SnapshotCache &cache() const { return m_cache; }

    // A new or changed info of the session; writes its meta file after the
    // delay unless the info equals the one last written (or read from the
    // cache). A session with neither live data nor a copy is not written.
    void scheduleInfoSave(const QString &id);
    // A changed board or chat; writes the content file, then the meta file.
    void scheduleContentSave(const QString &id);
    // The same for a session the caller has just marked live.
    void scheduleLiveContentSave(const QString &id);
    // Drops the pending writes of a session and what it remembers of it.
    void forget(const QString &id);
    // Records an info already on disk (read from the cache) unless one is
    // recorded, so an unchanged info is not written again.
    void noteSavedInfo(const QString &id, const SessionInfo &info)
    {
        Sync &sync = m_syncs[id];
        if (!sync.savedInfo)
            sync.savedInfo = info;
    }

    // ---- work on the cache's thread; `done` runs on the owning thread
    // Writes a session's draft file; `done` gets the error text (empty when
    // written), and the old file stays when the write fails.
    void saveDraft(const QString &id, const CachedDraft &draft, std::function<void(const QString &error)> done);
    // Removes the session's draft file; a failure is ignored.
    void discardDraft(const QString &id);
    // Removes the session's meta and content files, and its draft file when
    // `withDraft`.
    void removeSession(const QString &id, bool withDraft);
    // Reads on the cache's thread and hands the result over.
    template <class T> void read(std::function<T(const SnapshotCache &)> work, std::function<void(T)> done)
    {
        m_cache.queue().run([this, cache = m_cache, work = std::move(work), done = std::move(done)]() mutable {
            T result = work(cache);
            deliver([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
        });
    }

    // Blocks until every write and read handed in so far has finished
    // (for the quit flush, shutdown and tests).
    void waitForWrites();

    // Newest `updatedAt` first; equal times by ascending id.
    [[nodiscard]] static QList<SessionInfo> sortedNewestFirst(QList<SessionInfo> sessions);

Q_SIGNALS:
    // One finished write of a session (content writes include their meta).
    void written(const QString &id, bool ok, const QString &error);

private:
    // A save waiting for its delay: a change moves its due time (monotonic) on
    // without a new timer.
    struct Pending
    {
        TimerHandle task;
        qint64 due = 0;
    };
    struct Sync
    {
        Pending info;
        Pending content;
        std::optional<SessionInfo> savedInfo;
    };
    enum class Part { info, content };
    [[nodiscard]] static Pending &pending(Sync &sync, Part part)
    {
        return part == Part::info ? sync.info : sync.content;
    }
    // The save of `part` once its due time has come: each change of a streaming
    // session moves the due time on, and the one timer waits again for what is left.
    void delay(const QString &id, Sync &sync, Part part);
    void arm(const QString &id, Part part, qint64 delayMs);
    void writeInfo(const QString &id);
    void writeContent(const QString &id);
    void write(const QString &id, SnapshotQueue::Encode encode, const char *failure);
    // Runs `fn` on the owning thread, unless the writer is gone by then.
    void deliver(std::function<void()> fn);

    SnapshotCache m_cache;
    Clock &m_clock;
    Source m_source;
    qint64 m_saveDelayMs;
    // Looked up on every streamed update: hashed, and its entries stay put.
    std::unordered_map<QString, Sync> m_syncs;
};

} // namespace halvery
