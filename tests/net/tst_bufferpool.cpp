#include "net/BufferPool.h"
#include "support/TestMain.h"

#include <QtTest/QtTest>

using namespace halvery;

class BufferPoolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A buffer given back is handed out again, its whole allocation usable
    // even after its front was cut off; one that someone else still holds is
    // never handed out, nor one outside the kept sizes.
    void reuseRespectsSharing()
    {
        BufferPool::clear();
        QByteArray first = BufferPool::take(300 * 1024, 16);
        QCOMPARE(first.size(), 300 * 1024);
        const char *memory = first.constData();
        first.remove(0, 100);
        BufferPool::give(std::move(first));
        const QByteArray again = BufferPool::take(300 * 1024 + 16);
        QCOMPARE(again.constData(), memory - 16);
        QCOMPARE(again.size(), 300 * 1024 + 16);

        QByteArray shared = BufferPool::take(200 * 1024);
        shared.fill('s');
        const QByteArray holder = shared;
        BufferPool::give(std::move(shared));
        QByteArray other = BufferPool::take(200 * 1024);
        QVERIFY(other.constData() != holder.constData());
        other.fill('o');
        QCOMPARE(holder, QByteArray(200 * 1024, 's'));

        // Told apart by its room, not its address: the system may well hand
        // the freed memory out again.
        QByteArray huge(4 * BufferPool::kLargest, 'h');
        BufferPool::give(std::move(huge));
        QVERIFY(BufferPool::take(BufferPool::kLargest).capacity() < 2 * BufferPool::kLargest);
    }
};

HALVERY_TEST(BufferPoolTest);
#include "tst_bufferpool.moc"
