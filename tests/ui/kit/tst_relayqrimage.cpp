/*
 * Draws relay links as QR images and proves them by looking at the pixels and then reading the
 * code back with ZXing. Each data row sends one link through the same round trip: shape first,
 * then pixel colours, then the decoded bytes, so a drawing fault shows up before it becomes a
 * vague decoding failure. A separate case passes a text that cannot fit and expects no image at
 * all.
 */
#define ZX_USE_UTF8
#include "store/pairing/PairingSamples.h"
#include "support/TestMain.h"

#include "ui/kit/RelayQRImage.h"

#include <ZXing/ReadBarcode.h>

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

class RelayQRImageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrips_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("pairing link") << pairingLink();
        QTest::newRow("short") << QStringLiteral("halvery://pair?v=1");
        QTest::newRow("long name") << pairingLink({ { "name", QString(60, u'n') + "%C3%A9" } });
        QTest::newRow("long link") << pairingLink({ { "pad", QString(900, u'p') } });
    }

    void roundTrips()
    {
        QFETCH(QString, link);
        const auto image = RelayQRImage::make(QUrl(link, QUrl::StrictMode));
        QVERIFY(image);
        QCOMPARE(image->width(), image->height());
        // What remains between the two borders must divide into whole modules; a remainder would
        // mean that modules were scaled unevenly.
        QCOMPARE((image->width() - 2 * RelayQRImage::kBorderPixels) % RelayQRImage::kModulePixels, 0);

        // Only black and white pixels (no smoothing) and a white border.
        const QImage gray = image->convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < gray.height(); ++y) {
            const uchar *line = gray.constScanLine(y);
            for (int x = 0; x < gray.width(); ++x) {
                QVERIFY2(line[x] == 0 || line[x] == 0xff, "grey pixel");
                const bool border = x < RelayQRImage::kBorderPixels || y < RelayQRImage::kBorderPixels
                    || x >= gray.width() - RelayQRImage::kBorderPixels
                    || y >= gray.height() - RelayQRImage::kBorderPixels;
                if (border)
                    QVERIFY2(line[x] == 0xff, "dark pixel in the border");
            }
        }

        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        // QImage pads each scan line to a multiple of four bytes, so the real stride is passed on.
        // Without it, a width not divisible by four would be read skewed.
        const ZXing::Result result = ZXing::ReadBarcode(ZXing::ImageView(gray.constBits(), gray.width(), gray.height(),
                                                            ZXing::ImageFormat::Lum, int(gray.bytesPerLine())),
            hints);
        QVERIFY(result.isValid());
        // Raw bytes are compared, so no guess at a character set can hide a difference.
        const QByteArray bytes(reinterpret_cast<const char *>(result.bytes().data()), qsizetype(result.bytes().size()));
        QCOMPARE(bytes, link.toUtf8());
        QCOMPARE(QString::fromStdString(result.ecLevel()), QStringLiteral("M"));
    }

    void refusesTextTooLongForACode()
    {
        // Lower-case letters need byte mode, where even the largest QR code holds fewer than 3000
        // bytes.
        QVERIFY(!RelayQRImage::makeText(QStringLiteral("halvery://pair?x=") + QString(4000, u'x')));
    }
};

HALVERY_TEST(RelayQRImageTest);
#include "tst_relayqrimage.moc"
