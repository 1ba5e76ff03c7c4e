#pragma once

// Keeps one server's snapshot cache current: a live session's info and its
// content (shown board and chat) are written one second after their last
// change, per session and per kind, on a background thread. Only sessions
// whose chat arrived live in this run are written. Results come back on the
// thread that owns the writer (the GUI thread).

#include "net/Clock.h"
#include "store/cache/SnapshotCache.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QThreadPool>

#include <functional>
#include <optional>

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

    SnapshotWriter(SnapshotCache cache, Clock &clock, Source source, QObject *parent = nullptr);
    ~SnapshotWriter() override;

    [[nodiscard]] const SnapshotCache &cache() const { return m_cache; }

    // A new or changed info of the session; writes its meta file after the
    // delay unless the info equals the one last written.
    void scheduleInfoSave(const QString &id);
    // A changed board or chat; writes the content file, then the meta file.
    void scheduleContentSave(const QString &id);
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

    // Blocks until every started write has finished (for shutdown and tests).
    void waitForWrites();

    // Newest `updatedAt` first; equal times by ascending id.
    [[nodiscard]] static QList<SessionInfo> sortedNewestFirst(QList<SessionInfo> sessions);

Q_SIGNALS:
    // One finished write of a session (content writes include their meta).
    void written(const QString &id, bool ok, const QString &error);

private:
    struct Sync
    {
        TimerHandle infoTask;
        TimerHandle contentTask;
        std::optional<SessionInfo> savedInfo;
    };
    void writeInfo(const QString &id);
    void writeContent(const QString &id);
    void run(const QString &id, std::function<void()> write, const char *failure);

    SnapshotCache m_cache;
    Clock &m_clock;
    Source m_source;
    QHash<QString, Sync> m_syncs;
    // One background thread: writes of one file land in the order made.
    QThreadPool m_pool;
};

} // namespace halvery
