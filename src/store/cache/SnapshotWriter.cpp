#include "store/cache/SnapshotWriter.h"

#include "store/session/SessionState.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStore, "io.corbelt.quorvane.store")

namespace halvery {

SnapshotWriter::SnapshotWriter(SnapshotCache cache, Clock &clock, Source source, QObject *parent)
    : QObject(parent)
    , m_cache(std::move(cache))
    , m_clock(clock)
    , m_source(std::move(source))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::LowPriority);
}

SnapshotWriter::~SnapshotWriter()
{
    m_pool.waitForDone();
}

QList<SessionInfo> SnapshotWriter::sortedNewestFirst(QList<SessionInfo> sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(), [](const SessionInfo &a, const SessionInfo &b) {
        if (a.updatedAt != b.updatedAt)
            return a.updatedAt > b.updatedAt;
        return a.id < b.id;
    });
    return sessions;
}

void SnapshotWriter::scheduleInfoSave(const QString &id)
{
    if (!m_source.isLiveData || !m_source.isLiveData(id))
        return;
    Sync &sync = m_syncs[id];
    sync.infoTask.cancel();
    QPointer<SnapshotWriter> self(this);
    sync.infoTask = m_clock.schedule(kSaveDelayMs, [self, id] {
        if (self)
            self->writeInfo(id);
    });
}

void SnapshotWriter::scheduleContentSave(const QString &id)
{
    if (!m_source.isLiveData || !m_source.isLiveData(id))
        return;
    Sync &sync = m_syncs[id];
    sync.contentTask.cancel();
    QPointer<SnapshotWriter> self(this);
    sync.contentTask = m_clock.schedule(kSaveDelayMs, [self, id] {
        if (self)
            self->writeContent(id);
    });
}

void SnapshotWriter::forget(const QString &id)
{
    auto it = m_syncs.find(id);
    if (it == m_syncs.end())
        return;
    it->infoTask.cancel();
    it->contentTask.cancel();
    m_syncs.erase(it);
}

void SnapshotWriter::writeInfo(const QString &id)
{
    Sync &sync = m_syncs[id];
    sync.infoTask = {};
    const std::optional<SessionInfo> info = m_source.info ? m_source.info(id) : std::nullopt;
    if (!info || sync.savedInfo == info)
        return;
    sync.savedInfo = info;
    const SessionMeta meta { *info, m_clock.nowMs() };
    run(
        id, [cache = m_cache, meta] { cache.saveMeta(meta); }, "Saving session info %1 failed: %2");
}

void SnapshotWriter::writeContent(const QString &id)
{
    Sync &sync = m_syncs[id];
    sync.contentTask = {};
    const std::optional<SessionInfo> info = m_source.info ? m_source.info(id) : std::nullopt;
    SessionState *state = m_source.state ? m_source.state(id) : nullptr;
    if (!info || !state)
        return;
    sync.savedInfo = info;
    const double now = m_clock.nowMs();
    SessionContent content { state->board(), state->chat(), now };
    SessionMeta meta { *info, now };
    run(
        id,
        [cache = m_cache, id, content = std::move(content), meta = std::move(meta)] {
            cache.saveContent(id, content);
            cache.saveMeta(meta);
        },
        "Saving snapshot %1 failed: %2");
}

void SnapshotWriter::run(const QString &id, std::function<void()> write, const char *failure)
{
    QPointer<SnapshotWriter> self(this);
    m_pool.start([self, id, write = std::move(write), failure] {
        QString error;
        try {
            write();
        } catch (const SnapshotError &e) {
            error = e.message();
        }
        if (!error.isEmpty())
            qCCritical(lcStore).noquote() << QString::fromLatin1(failure).arg(id, error);
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self, id, error] {
                if (self)
                    Q_EMIT self->written(id, error.isEmpty(), error);
            },
            Qt::QueuedConnection);
    });
}

void SnapshotWriter::waitForWrites()
{
    m_pool.waitForDone();
}

} // namespace halvery
