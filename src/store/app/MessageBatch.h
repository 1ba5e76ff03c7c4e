#pragma once

// The hand-over point between a server's background reader and the main
// thread: messages are appended under a short lock, and only the message that
// finds the list empty schedules a drain, so a burst costs one main-thread
// hop and is applied in arrival order. Once closed, nothing more lands.

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace halvery {

template <class Message> class MessageBatch
{
public:
    // True only when the batch is open and the message landed in an empty
    // list: the caller then schedules one drain.
    [[nodiscard]] bool append(Message message)
    {
        QMutexLocker lock(&m_mutex);
        if (m_isClosed)
            return false;
        const bool wasEmpty = m_pending.isEmpty();
        m_pending.append(std::move(message));
        return wasEmpty;
    }

    // Everything pending, oldest first; the list is swapped, not copied.
    [[nodiscard]] QList<Message> takeAll()
    {
        QList<Message> taken;
        QMutexLocker lock(&m_mutex);
        taken.swap(m_pending);
        return taken;
    }

    // Refuses further appends for good and drops what is pending.
    void close()
    {
        QList<Message> dropped;
        {
            QMutexLocker lock(&m_mutex);
            m_isClosed = true;
            dropped.swap(m_pending);
        }
    }

    [[nodiscard]] bool isClosed() const
    {
        QMutexLocker lock(&m_mutex);
        return m_isClosed;
    }

    // Appends from any thread and, when the message opened a burst, queues
    // one drain on `receiver`'s thread that hands the taken messages, in
    // arrival order, to `drain` (which applies them one after the other). A
    // receiver that is gone applies nothing; an empty take is not handed on.
    static void deliver(const std::shared_ptr<MessageBatch> &batch, Message message, QObject *receiver,
        std::function<void(QList<Message> &&)> drain)
    {
        if (!batch->append(std::move(message)))
            return;
        QPointer<QObject> guard(receiver);
        QMetaObject::invokeMethod(
            receiver,
            [batch, guard, drain = std::move(drain)] {
                if (!guard)
                    return;
                QList<Message> taken = batch->takeAll();
                if (!taken.isEmpty())
                    drain(std::move(taken));
            },
            Qt::QueuedConnection);
    }

private:
    mutable QMutex m_mutex;
    QList<Message> m_pending;
    bool m_isClosed = false;
};

} // namespace halvery
