/*
 * Prepares batches of attachments on a two-thread pool and applies them to a session's draft in
 * arrival order. A batch is queued under a serial before its work starts; when the worker's future
 * resolves, the result is stored in that batch and the finished batches at the head of the queue
 * are applied. A map keyed by store address finds the intake, which is a child of its store.
 */
#include "store/composer/AttachmentIntake.h"

#include "net/WorkerPool.h"
#include "store/app/AppStore.h"
#include "store/composer/AttachmentRouting.h"
#include "store/composer/ComposerModel.h"
#include "store/images/ImageWorkers.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>

namespace halvery {

namespace {

QHash<const AppStore *, AttachmentIntake *> &intakes()
{
    static QHash<const AppStore *, AttachmentIntake *> all;
    return all;
}

QThreadPool &pool()
{
    // Few threads: a batch of large images must not take every core.
    static QThreadPool *threads = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(2);
        return keptPool(made);
    }();
    return *threads;
}

} // namespace

AttachmentIntake &AttachmentIntake::of(AppStore &store)
{
    AttachmentIntake *&intake = intakes()[&store];
    if (!intake)
        intake = new AttachmentIntake(store);
    return *intake;
}

bool AttachmentIntake::isPreparing(const AppStore &store, const QString &sessionID)
{
    // A plain lookup, so asking about a store does not make an intake for it.
    const AttachmentIntake *intake = intakes().value(&store);
    return intake && intake->isPreparing(sessionID);
}

AttachmentIntake::AttachmentIntake(AppStore &store)
    : QObject(&store)
    , m_store(store)
{
}

AttachmentIntake::~AttachmentIntake()
{
    // Only the store's address is used here, as the key: the intake is deleted as a child, when
    // the store is already being destroyed.
    intakes().remove(&m_store);
}

void AttachmentIntake::waitForWorkers()
{
    pool().waitForDone();
}

void AttachmentIntake::add(const QString &sessionID, Gather gather)
{
    const quint64 serial = m_nextSerial++;
    m_queue.append(Batch { serial, sessionID, std::nullopt });
    ++m_preparing[sessionID];
    Q_EMIT preparingChanged(sessionID);

    // Shared, so that the promise lives until the worker has finished, whatever happens to the
    // intake meanwhile.
    auto promise = std::make_shared<QPromise<PreparedAttachments>>();
    QFuture<PreparedAttachments> future = promise->future();
    pool().start([promise, gather = std::move(gather)] {
        lowerThreadPriority();
        promise->start();
        promise->addResult(AttachmentRouting::prepare(gather ? gather() : PastedAttachments {}));
        promise->finish();
    });
    // Runs on this object's thread; never once the intake (its store) is gone.
    future.then(this, [this, serial](PreparedAttachments prepared) { finished(serial, std::move(prepared)); });
}

void AttachmentIntake::finished(quint64 serial, PreparedAttachments prepared)
{
    for (Batch &batch : m_queue) {
        if (batch.serial == serial)
            batch.prepared = std::move(prepared);
    }
    // In arrival order: a later batch waits for the ones before it.
    while (!m_queue.isEmpty() && m_queue.first().prepared) {
        // With two workers, batch 2 may finish before batch 1: it then stays queued, and the end
        // of batch 1 applies both, 1 first. The count is lowered before the signal, so listeners
        // asking isPreparing get the new state.
        const Batch batch = m_queue.takeFirst();
        if (--m_preparing[batch.sessionID] <= 0)
            m_preparing.remove(batch.sessionID);
        if (m_store.existingState(batch.sessionID))
            ComposerModel(m_store, batch.sessionID).attachPrepared(*batch.prepared);
        Q_EMIT preparingChanged(batch.sessionID);
    }
}

} // namespace halvery
