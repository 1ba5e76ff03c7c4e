// Board PDFs opened with poppler: page count, the first page fitted into the
// thumbnail box, and bytes that are no PDF.

#include "support/TestMain.h"
#include "support/SamplePdf.h"
#include "ui/board/BoardPdfDecoder.h"

#include <QtCore/QBuffer>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

// Feeds in-memory PDFs to a BoardPdfDecoder in two ways: directly through openPdf, and through
// BoardMediaCache::decode, which gets the decoder by pointer and hands back a BoardMediaContent.
// Readable bytes must give a document with its pages and a Pdf value with a first page. Unreadable
// or empty bytes must give a null document, and garbage sent through the cache a Failed value with
// a fixed message.
class BoardPdfDecoderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensPagesIntoTheBox()
    {
        const BoardPdfDecoder decoder;
        const std::shared_ptr<const BoardMediaDocument> document = decoder.openPdf(samplePdf(2));
        QVERIFY(document);
        QCOMPARE(document->pageCount(), 2);
        const QImage first = document->page(0, QSize(720, 720));
        QVERIFY(!first.isNull());
        // A4 is taller than wide: the height fills the box.
        QVERIFY(qAbs(first.height() - 720) <= 1);
        QVERIFY(first.width() < 720);
        // Pages count from zero, so with two pages index 2 is the first one past the end; it must
        // give a null image.
        QVERIFY(document->page(2, QSize(720, 720)).isNull());

        const BoardMediaContent content
            = BoardMediaCache::decode(samplePdf(1), BoardMediaCache::Kind::pdf, 256 * 1024 * 1024, &decoder);
        QVERIFY(content.as<BoardMediaContent::Pdf>());
        QVERIFY(!content.as<BoardMediaContent::Pdf>()->firstPage.isNull());
    }

    void refusesWhatIsNoPdf()
    {
        const BoardPdfDecoder decoder;
        QVERIFY(!decoder.openPdf(QByteArray("%PDF-1.4 but nothing else")));
        QVERIFY(!decoder.openPdf(QByteArray()));
        const BoardMediaContent content
            = BoardMediaCache::decode("garbage", BoardMediaCache::Kind::pdf, 256 * 1024 * 1024, &decoder);
        QCOMPARE(content.as<BoardMediaContent::Failed>()->message, QStringLiteral("This PDF could not be read"));
    }
};

HALVERY_TEST(BoardPdfDecoderTest);
#include "BoardPdfDecoderTest.moc"
