/*
 * Delays and merges the saves of sessions, then hands them to the cache to be encoded and written
 * on its queue. Each session has one entry in `m_syncs`, with a pending save for its info and one
 * for its content, and the info last handed in. Repeated requests move the due time, and when the
 * timer fires the current state is copied into the job. Results come back through deliver(), which
 * moves them to the writer's own thread.
 */
#include "store/cache/SnapshotWriter.h"

#include "store/session/SessionState.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStore, "io.corbelt.quorvane.store")

namespace halvery {

SnapshotWriter::SnapshotWriter(SnapshotCache cache, Clock &clock, Source source, qint64 saveDelayMs, QObject *parent)
    : QObject(parent)
    , m_cache(std::move(cache))
    , m_clock(clock)
    , m_source(std::move(source))
    , m_saveDelayMs(saveDelayMs)
{
}

SnapshotWriter::~SnapshotWriter()
{
    // Nothing handed in may call back into a writer that is gone.
    waitForWrites();
}

QList<SessionInfo> SnapshotWriter::sortedNewestFirst(QList<SessionInfo> sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(), [](const SessionInfo &a, const SessionInfo &b) {
        // Equal times fall back to ascending id, so the order does not depend on how the list came
        // in.
        if (a.updatedAt != b.updatedAt)
            return a.updatedAt > b.updatedAt;
        return a.id < b.id;
    });
    return sessions;
}

void SnapshotWriter::scheduleInfoSave(const QString &id)
{
    // A session whose copy is on disk keeps it current, so a later list or
    // summary never leaves it stale; any other only once its data is live.
    auto known = m_syncs.find(id);
    const bool hasCopy = known != m_syncs.end() && known->second.savedInfo;
    if (!hasCopy && (!m_source.isLiveData || !m_source.isLiveData(id)))
        return;
    // The entry is made only after the check above, so sessions that are not saved leave none
    // behind.
    if (known == m_syncs.end())
        known = m_syncs.try_emplace(id).first;
    delay(id, known->second, Part::info);
}

void SnapshotWriter::scheduleContentSave(const QString &id)
{
    if (!m_source.isLiveData || !m_source.isLiveData(id))
        return;
    scheduleLiveContentSave(id);
}

void SnapshotWriter::scheduleLiveContentSave(const QString &id)
{
    delay(id, m_syncs[id], Part::content);
}

void SnapshotWriter::delay(const QString &id, Sync &sync, Part part)
{
    Pending &save = pending(sync, part);
    // Only the due time moves while a timer runs. With a delay of 1000 ms and requests at 0 and
    // 600, the timer fires at 1000, finds 600 ms left, arms again and writes at 1600.
    save.due = m_clock.monotonicMs() + m_saveDelayMs;
    if (!save.task.isActive())
        arm(id, part, m_saveDelayMs);
}

void SnapshotWriter::arm(const QString &id, Part part, qint64 delayMs)
{
    // The timer may fire after the writer is gone, so the callback holds a guarded pointer.
    QPointer<SnapshotWriter> self(this);
    pending(m_syncs[id], part).task = m_clock.schedule(delayMs, [self, id, part] {
        if (!self)
            return;
        // Looked up again by id, since forget() may have erased the entry in the meantime and a
        // captured reference would dangle.
        const auto found = self->m_syncs.find(id);
        if (found == self->m_syncs.end())
            return;
        const qint64 left = pending(found->second, part).due - self->m_clock.monotonicMs();
        if (left > 0)
            self->arm(id, part, left);
        else if (part == Part::info)
            self->writeInfo(id);
        else
            self->writeContent(id);
    });
}

void SnapshotWriter::forget(const QString &id)
{
    // Drops `savedInfo` too, so a later info save again needs live data. A timer callback that
    // finds no entry does nothing.
    m_syncs.erase(id);
}

void SnapshotWriter::writeInfo(const QString &id)
{
    Sync &sync = m_syncs[id];
    // Cleared before the early return below, so that the next delay() sees no active timer and
    // arms a new one.
    sync.info.task = {};
    const std::optional<SessionInfo> info = m_source.info ? m_source.info(id) : std::nullopt;
    // Info equal to what was last handed in is not written again.
    if (!info || sync.savedInfo == info)
        return;
    sync.savedInfo = info;
    write(
        id,
        [cache = m_cache, meta = SessionMeta { *info, m_clock.nowMs() }] {
            return QList<SnapshotFiles::FileWrite> { cache.metaFile(meta) };
        },
        "Saving session info %1 failed: %2");
}

void SnapshotWriter::writeContent(const QString &id)
{
    Sync &sync = m_syncs[id];
    sync.content.task = {};
    const std::optional<SessionInfo> info = m_source.info ? m_source.info(id) : std::nullopt;
    SessionState *state = m_source.state ? m_source.state(id) : nullptr;
    if (!info || !state)
        return;
    // The content save carries the meta file as well, so a pending info save with the same info
    // finds nothing to do.
    sync.savedInfo = info;
    // One time for both files, so their `savedAt` values match.
    const double now = m_clock.nowMs();
    // The content file first; the meta follows only when it was written.
    write(
        id,
        [cache = m_cache, id, content = SessionContent { state->board(), state->chat(), now },
            meta = SessionMeta { *info, now }] {
            return QList<SnapshotFiles::FileWrite> { cache.contentFile(id, content), cache.metaFile(meta) };
        },
        "Saving snapshot %1 failed: %2");
}

void SnapshotWriter::write(const QString &id, SnapshotQueue::Encode encode, const char *failure)
{
    m_cache.writeLater(std::move(encode), [this, id, failure](const QString &error) {
        // Runs on the queue's thread; only the signal is passed on to the writer's thread.
        if (!error.isEmpty())
            qCCritical(lcStore).noquote() << QString::fromLatin1(failure).arg(id, error);
        deliver([this, id, error] { Q_EMIT written(id, error.isEmpty(), error); });
    });
}

void SnapshotWriter::saveDraft(const QString &id, const CachedDraft &draft, std::function<void(const QString &)> done)
{
    // Drafts are handed in at once, without the save delay.
    m_cache.writeLater(
        [cache = m_cache, id, draft] { return QList<SnapshotFiles::FileWrite> { cache.draftFile(draft, id) }; },
        [this, done = std::move(done)](const QString &error) {
            if (done)
                deliver([done, error] { done(error); });
        });
}

void SnapshotWriter::discardDraft(const QString &id)
{
    // Goes through the queue so that a draft save handed in earlier finishes first and cannot
    // bring the file back afterwards.
    m_cache.queue().run([cache = m_cache, id] { cache.discardDraft(id); });
}

void SnapshotWriter::removeSession(const QString &id, bool withDraft)
{
    // Queued for the same reason: saves already handed in must not recreate the files after their
    // removal.
    m_cache.queue().run([cache = m_cache, id, withDraft] { cache.remove(id, withDraft); });
}

void SnapshotWriter::deliver(std::function<void()> fn)
{
    // The writer outlives every job that calls this (its destructor waits
    // for them); a result that finds it gone is dropped by Qt.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void SnapshotWriter::waitForWrites()
{
    // On return the files are dealt with, but `written` signals and `done` callbacks may still be
    // waiting in the event loop of the writer's thread.
    m_cache.queue().waitForIdle();
}

} // namespace halvery
