/*
 * Checks how messages that arrive on a reader thread are handed to the store's thread in batches.
 * Delivering appends to a shared list, and only the append that finds the list empty queues a
 * drain, which later takes the whole list at once on the event loop. The tests therefore fill a
 * batch first and run the event loop by hand, then look at which lists came out.
 */
#include "store/app/MessageBatch.h"
#include "support/TestMain.h"

#include <QtCore/QThread>
#include <QtTest/QTest>

using namespace halvery;

class TestMessageBatch : public QObject
{
    Q_OBJECT

    // Appends from a background thread, as a server's reader does.
    static void fromReader(const std::function<void()> &work)
    {
        std::unique_ptr<QThread> reader(QThread::create(work));
        reader->start();
        // Waiting for the thread means that the whole burst is in the batch before the caller runs
        // its event loop, so no drain can split it.
        reader->wait();
    }

private Q_SLOTS:
    void burstIsOneDrainInOrder()
    {
        auto batch = std::make_shared<MessageBatch<int>>();
        QObject store;
        QList<QList<int>> drains;
        auto drain = [&](QList<int> &&taken) { drains.append(taken); };
        fromReader([&] {
            for (int i = 0; i < 10; ++i)
                MessageBatch<int>::deliver(batch, i, &store, drain);
        });
        QCoreApplication::processEvents();
        QCOMPARE(drains, (QList<QList<int>> { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } }));
    }

    void appendReportsOnlyTheFirstOfABurst()
    {
        MessageBatch<int> batch;
        QVERIFY(batch.append(1));
        QVERIFY(!batch.append(2));
        QCOMPARE(batch.takeAll(), (QList<int> { 1, 2 }));
        // Taking the list ends the burst, so the next append reports a first message again;
        // otherwise no drain would be queued for it.
        QVERIFY(batch.append(3));
        QCOMPARE(batch.takeAll(), (QList<int> { 3 }));
        QVERIFY(batch.takeAll().isEmpty());
    }

    void messageDuringADrainGoesToTheNext()
    {
        auto batch = std::make_shared<MessageBatch<int>>();
        QObject store;
        QList<QList<int>> drains;
        // Declared as a std::function and not with auto, because the body hands the drain itself
        // to deliver().
        std::function<void(QList<int> &&)> drain = [&](QList<int> &&taken) {
            drains.append(taken);
            // arrives while this drain applies its list
            if (taken.contains(1))
                fromReader([&] { MessageBatch<int>::deliver(batch, 3, &store, drain); });
        };
        fromReader([&] {
            MessageBatch<int>::deliver(batch, 1, &store, drain);
            MessageBatch<int>::deliver(batch, 2, &store, drain);
        });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(drains, (QList<QList<int>> { { 1, 2 }, { 3 } }));
    }

    void nothingAfterClose()
    {
        auto batch = std::make_shared<MessageBatch<int>>();
        QObject store;
        QList<int> applied;
        auto apply = [&](QList<int> &&taken) { applied.append(taken); };
        MessageBatch<int>::deliver(batch, 1, &store, apply);
        batch->close(); // the drain already queued now takes nothing
        MessageBatch<int>::deliver(batch, 2, &store, apply);
        // A closed batch never reports a first message, so deliver() has no reason to queue
        // another drain.
        QVERIFY(!batch->append(3));
        QCoreApplication::processEvents();
        QVERIFY(applied.isEmpty());
        QVERIFY(batch->isClosed());

        // A fresh batch after a restart; the old one stays closed.
        auto next = std::make_shared<MessageBatch<int>>();
        MessageBatch<int>::deliver(next, 4, &store, apply);
        QCoreApplication::processEvents();
        QCOMPARE(applied, QList<int> { 4 });
        QVERIFY(batch->isClosed());
    }

    void goneStoreAppliesNothing()
    {
        auto batch = std::make_shared<MessageBatch<int>>();
        QList<int> applied;
        auto store = std::make_unique<QObject>();
        MessageBatch<int>::deliver(batch, 1, store.get(), [&](QList<int> &&t) { applied.append(t); });
        // The store goes while its drain is still queued; the call must be dropped with its
        // receiver.
        store.reset();
        QCoreApplication::processEvents();
        QVERIFY(applied.isEmpty());
    }
};

HALVERY_TEST(TestMessageBatch);
#include "tst_messagebatch.moc"
