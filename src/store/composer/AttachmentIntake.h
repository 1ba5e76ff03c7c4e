#pragma once

// Pasted and dropped attachments on their way into a draft. Reading files
// and preparing images happen on a worker thread; the results are applied
// on the GUI thread in the order the batches arrived, and dropped when the
// store or the session's state is gone by then. While a session has a batch
// in preparation its prompt cannot be sent, as while a file uploads, so a
// Return right after a paste never sends the prompt without its image.

#include "store/composer/PastedAttachments.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <functional>

namespace halvery {

class AppStore;

class AttachmentIntake final : public QObject
{
    Q_OBJECT
public:
    // What a batch brings, gathered on the worker (reading files there).
    using Gather = std::function<PastedAttachments()>;

    // The store's intake, made on first use.
    static AttachmentIntake &of(AppStore &store);
    // Whether a batch of the session is being prepared (no intake: false).
    [[nodiscard]] static bool isPreparing(const AppStore &store, const QString &sessionID);

    ~AttachmentIntake() override;

    void add(const QString &sessionID, Gather gather);
    // Blocks until the worker threads are done (tests and shutdown).
    static void waitForWorkers();
    [[nodiscard]] bool isPreparing(const QString &sessionID) const { return m_preparing.value(sessionID) > 0; }
    [[nodiscard]] bool isIdle() const { return m_queue.isEmpty(); }

Q_SIGNALS:
    // A session's preparing state changed, or its batch was applied.
    void preparingChanged(const QString &sessionID);

private:
    explicit AttachmentIntake(AppStore &store);
    void finished(quint64 serial, PreparedAttachments prepared);

    struct Batch
    {
        quint64 serial = 0;
        QString sessionID;
        std::optional<PreparedAttachments> prepared;
    };
    AppStore &m_store;
    QList<Batch> m_queue;
    QHash<QString, int> m_preparing;
    quint64 m_nextSerial = 1;
};

} // namespace halvery
