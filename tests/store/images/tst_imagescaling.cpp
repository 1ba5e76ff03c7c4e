// Scaling a large image down on the calling thread: averages over the
// pixels covered, in any format, the centre square of a thumbnail, and no
// job on Qt's global pool (whose threads the GUI thread's own paints wait
// for) while a thumbnail is made or a photo prepared for a draft.

#include "store/composer/ImageAttachment.h"
#include "store/images/ImageScaling.h"
#include "support/TestMain.h"

#include <QtCore/QBuffer>
#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <memory>
#include <thread>

using namespace halvery;

class ImageScalingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void averagesCoveredPixels()
    {
        // Transparent black beside opaque white: half covered, white.
        QImage checker(4, 2, QImage::Format_ARGB32);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x)
                checker.setPixel(x, y, (x + y) % 2 ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 0));
        }
        const QImage halved = ImageScaling::scaledDown(checker, checker.rect(), QSize(2, 1));
        QCOMPARE(halved.size(), QSize(2, 1));
        QCOMPARE(halved.pixelColor(1, 0), QColor(255, 255, 255, 128));
        // A format read row by row: red beside blue, opaque.
        QImage columns(2, 2, QImage::Format_RGB888);
        for (int y = 0; y < 2; ++y) {
            columns.setPixel(0, y, qRgb(255, 0, 0));
            columns.setPixel(1, y, qRgb(0, 0, 255));
        }
        const QImage mixed = ImageScaling::scaledDown(columns, columns.rect(), QSize(1, 1));
        QCOMPARE(mixed.format(), QImage::Format_RGB32);
        QCOMPARE(mixed.pixel(0, 0), qRgb(128, 0, 128));
        // Three pixels into two: the middle one split between them.
        QImage ramp(3, 1, QImage::Format_RGB32);
        ramp.setPixel(0, 0, qRgb(0, 0, 0));
        ramp.setPixel(1, 0, qRgb(90, 90, 90));
        ramp.setPixel(2, 0, qRgb(180, 180, 180));
        const QImage shrunk = ImageScaling::scaledDown(ramp, ramp.rect(), QSize(2, 1));
        QCOMPARE(shrunk.pixel(0, 0), qRgb(30, 30, 30));
        QCOMPARE(shrunk.pixel(1, 0), qRgb(150, 150, 150));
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
    void neverWaitsOnQtsPool_data()
    {
        QTest::addColumn<bool>("attaching");
        QTest::newRow("a thumbnail") << false;
        QTest::newRow("a photo prepared for a draft") << true;
    }
    void neverWaitsOnQtsPool()
    {
        QFETCH(bool, attaching);
        QImage photo(4000, 3000, QImage::Format_ARGB32);
        photo.fill(qRgba(200, 120, 40, 200));
        QByteArray png;
        if (attaching) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(photo.save(&buffer, "PNG"));
        }
        QThreadPool &global = *QThreadPool::globalInstance();
        const int held = global.maxThreadCount();
        // The holding jobs outlive a failed check: they keep what they wait
        // on, and every way out lets them go (Qt's pool is waited for when
        // the application object goes).
        struct Holds
        {
            QSemaphore started;
            QSemaphore release;
        };
        const auto holds = std::make_shared<Holds>();
        auto letGo = qScopeGuard([&] { holds->release.release(held); });
        for (int i = 0; i < held; ++i) {
            global.start([holds] {
                holds->started.release();
                holds->release.acquire();
            });
        }
        QVERIFY(holds->started.tryAcquire(held, 10'000));
        QImage made;
        QSemaphore done;
        std::thread worker([&] {
            if (attaching)
                made = QImage::fromData(ImageAttachment::prepareWithBytes(png).bytes);
            else
                made = ImageScaling::squareThumbnail(photo, 112);
            done.release();
        });
        const bool finished = done.tryAcquire(1, 10'000);
        letGo.dismiss();
        holds->release.release(held); // a scale that did wait on the pool goes on
        worker.join();
        QVERIFY(finished);
        QCOMPARE(made.size(), attaching ? QSize(2000, 1500) : QSize(112, 112));
        QCOMPARE(made.pixelColor(made.width() / 2, made.height() / 2), QColor(200, 120, 40, 200));
    }
};

HALVERY_TEST(ImageScalingTest);
#include "tst_imagescaling.moc"
