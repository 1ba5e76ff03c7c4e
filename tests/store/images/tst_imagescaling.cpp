// Scaling a large image down on the calling thread: box averages in any
// format, the centre square of a thumbnail, and no job on Qt's global pool,
// whose threads the GUI thread's own paints wait for.

#include "store/images/ImageScaling.h"
#include "support/TestMain.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <thread>

using namespace halvery;

class ImageScalingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxAverages()
    {
        // Transparent black beside opaque white: half covered, white.
        QImage checker(4, 2, QImage::Format_ARGB32);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x)
                checker.setPixel(x, y, (x + y) % 2 ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 0));
        }
        const QImage halved = ImageScaling::boxReduced(checker, checker.rect(), 2);
        QCOMPARE(halved.size(), QSize(2, 1));
        QCOMPARE(halved.pixelColor(1, 0), QColor(255, 255, 255, 128));
        // A format read row by row: red beside blue, opaque.
        QImage columns(2, 2, QImage::Format_RGB888);
        for (int y = 0; y < 2; ++y) {
            columns.setPixel(0, y, qRgb(255, 0, 0));
            columns.setPixel(1, y, qRgb(0, 0, 255));
        }
        const QImage mixed = ImageScaling::boxReduced(columns, columns.rect(), 2);
        QCOMPARE(mixed.format(), QImage::Format_RGB32);
        QCOMPARE(mixed.pixel(0, 0), qRgb(128, 0, 128));
    }

    void thumbnailIsTheCentreSquare()
    {
        // Thirds of red, green and blue: the square is the green one.
        QImage image(3000, 1000, QImage::Format_RGB32);
        image.fill(Qt::green);
        for (int y = 0; y < 1000; ++y) {
            for (int x = 0; x < 1000; ++x) {
                image.setPixel(x, y, qRgb(255, 0, 0));
                image.setPixel(2000 + x, y, qRgb(0, 0, 255));
            }
        }
        const QImage thumbnail = ImageScaling::squareThumbnail(image, 56);
        QCOMPARE(thumbnail.size(), QSize(56, 56));
        for (const QPoint at : { QPoint(0, 0), QPoint(28, 28), QPoint(55, 55) })
            QCOMPARE(thumbnail.pixel(at), qRgb(0, 255, 0));
    }

    // Every thread of Qt's pool held: a scale that split its work there
    // would wait until they are free.
    void neverWaitsOnQtsPool()
    {
        QThreadPool &global = *QThreadPool::globalInstance();
        const int held = global.maxThreadCount();
        QSemaphore started;
        QSemaphore release;
        for (int i = 0; i < held; ++i) {
            global.start([&] {
                started.release();
                release.acquire();
            });
        }
        QVERIFY(started.tryAcquire(held, 10'000));
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(qRgb(200, 120, 40));
        QImage thumbnail;
        QSemaphore done;
        std::thread worker([&] {
            thumbnail = ImageScaling::squareThumbnail(photo, 112);
            done.release();
        });
        const bool finished = done.tryAcquire(1, 10'000);
        release.release(held);
        worker.join();
        QVERIFY(finished);
        QCOMPARE(thumbnail.size(), QSize(112, 112));
        QCOMPARE(thumbnail.pixel(56, 56), qRgb(200, 120, 40));
    }
};

HALVERY_TEST(ImageScalingTest);
#include "tst_imagescaling.moc"
