// Board PDFs are drawn by a helper process per PDF: a sample opens with its
// page count and sizes and draws its pages; bytes that are no PDF and a
// missing helper read as unreadable. Hostile PDFs made here (forms drawing
// each other 24 levels deep, a cross-reference stream declaring 20 million
// objects, a 60000 x 60000 image) end within a few seconds, as unreadable or
// drawn, and quitting kills the helpers instead of waiting for them. Board
// media never hold every image worker. The app itself starts without
// poppler, and finds the helper beside itself.

#include "app/PdfHelperDecoder.h"
#include "net/WorkerPool.h"
#include "store/images/ImageWorkers.h"
#include "support/SamplePdf.h"
#include "support/TestMain.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThreadPool>
#include <QtCore/QtEndian>
#include <QtTest/QTest>

#include <atomic>

using namespace halvery;
using namespace halvery::test;

namespace {

const PdfHelperDecoder::Limits kTestLimits { 2, 1024, 15'000 };

// A PDF of the given objects (numbered from 1, each "<< ... >>" or a
// stream), with a classic cross-reference table, or none when the last
// object is a cross-reference stream that `xrefStream` makes from the
// objects' offsets.
QByteArray pdfOf(const QList<QByteArray> &objects,
    const std::function<QByteArray(const QList<qint64> &offsets)> &xrefStream = {})
{
    QByteArray out = "%PDF-1.5\n";
    QList<qint64> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    if (xrefStream) {
        const qint64 at = out.size();
        out += QByteArray::number(objects.size() + 1) + " 0 obj\n" + xrefStream(offsets) + "\nendobj\n";
        return out + "startxref\n" + QByteArray::number(at) + "\n%%EOF\n";
    }
    const qint64 xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : std::as_const(offsets))
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray stream(const QByteArray &dictionary, const QByteArray &data)
{
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
        + "\nendstream";
}

// One page whose content draws the XObject 5 0 R as /X.
QList<QByteArray> onePage(const QByteArray &content)
{
    return { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /X 5 0 R >> >> "
        "/Contents 4 0 R >>",
        stream({}, content) };
}

// Forms that each draw the next twice, 24 levels deep: 16 million strokes.
QByteArray nestedForms()
{
    QList<QByteArray> objects = onePage("/X Do");
    constexpr int kLevels = 24;
    for (int level = 0; level < kLevels; ++level) {
        const int self = 5 + level;
        const QByteArray next = level + 1 < kLevels
            ? " /Resources << /XObject << /X " + QByteArray::number(self + 1) + " 0 R >> >>"
            : QByteArray();
        const QByteArray draw = level + 1 < kLevels ? "0 0 m 200 200 l S /X Do /X Do" : "0 0 m 200 200 l S";
        objects << stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]" + next, draw);
    }
    return pdfOf(objects);
}

// A cross-reference stream that declares 20 million objects.
QByteArray hugeObjectCount()
{
    QList<QByteArray> objects = onePage("0 0 m 200 200 l S");
    objects << "<< >>";
    return pdfOf(objects, [](const QList<qint64> &offsets) {
        QByteArray entries;
        entries += QByteArray("\x00\x00\x00\x00\x00\xff\xff", 7);
        for (const qint64 offset : offsets) {
            char entry[7] = { 1 };
            qToBigEndian(quint32(offset), entry + 1);
            entries += QByteArray(entry, 7);
        }
        entries += QByteArray("\x01\x00\x00\x00\x00\x00\x00", 7); // the stream itself, never read
        return stream("/Type /XRef /Size 20000000 /W [1 4 2] /Index [0 " + QByteArray::number(offsets.size() + 2)
                + "] /Root 1 0 R",
            entries);
    });
}

// One 60000 x 60000 grey image drawn over the page, from a few bytes.
QByteArray hugeImage()
{
    QList<QByteArray> objects = onePage("q 200 0 0 200 0 0 cm /X Do Q");
    objects << stream("/Type /XObject /Subtype /Image /Width 60000 /Height 60000 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 8",
        QByteArray(64, '\x80'));
    return pdfOf(objects);
}

QString helper()
{
    return QStringLiteral(HALVERY_PDF_HELPER);
}

} // namespace

class PdfHelperTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensThroughTheHelper_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<int>("pages");
        const QString missing = QStringLiteral("/nonexistent/halvery-pdf-helper");
        QTest::newRow("built helper") << QStringList { helper() } << 2;
        QTest::newRow("a missing path, then the built helper") << QStringList { missing, helper() } << 2;
        QTest::newRow("no helper") << QStringList { missing } << 0;
    }

    void opensThroughTheHelper()
    {
        QFETCH(QStringList, paths);
        QFETCH(int, pages);
        const PdfHelperDecoder decoder(paths, kTestLimits);
        if (pages == 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^PDFs cannot be shown: no PDF helper"));
        const std::shared_ptr<const BoardMediaDocument> document = decoder.openPdf(samplePdf(2, QPageSize::A5));
        QCOMPARE(document ? document->pageCount() : 0, pages);
        if (document) {
            QCOMPARE(document->pageSize(1).toSize(), QPageSize(QPageSize::A5).sizePoints());
            const QImage page = document->page(1, QSize(300, 300));
            QVERIFY(!page.isNull());
            QCOMPARE(page.height(), 300);
            QVERIFY(document->page(2, QSize(300, 300)).isNull());
        }
        // Bytes that are no PDF, and the media cache's reading of a PDF
        // nothing could open.
        QVERIFY(!decoder.openPdf(QByteArray("%PDF-1.4 but nothing else")));
        const BoardMediaContent content
            = BoardMediaCache::decode(samplePdf(1), BoardMediaCache::Kind::pdf, 256 * 1024 * 1024, &decoder);
        if (pages > 0) {
            QVERIFY(content.as<BoardMediaContent::Pdf>());
        } else {
            QVERIFY(content.as<BoardMediaContent::Failed>());
            QCOMPARE(content.as<BoardMediaContent::Failed>()->message, QStringLiteral("This PDF could not be read"));
        }
        // One helper per open document, no more.
        QTRY_COMPARE(PdfHelperDecoder::runningCount(), (document ? 1 : 0) + (content.as<BoardMediaContent::Pdf>() ? 1 : 0));
    }

    // Each ends within its limits: a few seconds of CPU, a bounded address
    // space. What passes them reads as unreadable; the app goes on.
    void hostilePdfsEndInSeconds_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<bool>("unreadable"); // else either answer is fine, in time
        QTest::newRow("forms 24 levels deep") << nestedForms() << true;
        QTest::newRow("20 million objects declared") << hugeObjectCount() << false;
        QTest::newRow("60000 x 60000 image") << hugeImage() << false;
    }

    void hostilePdfsEndInSeconds()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(bool, unreadable);
        const PdfHelperDecoder decoder({ helper() }, kTestLimits);
        QElapsedTimer timer;
        timer.start();
        const BoardMediaContent content = BoardMediaCache::decode(
            pdf, BoardMediaCache::Kind::pdf, BoardMediaCache::kDefaultMemoryLimitBytes, &decoder);
        const qint64 took = timer.elapsed();
        QVERIFY2(took < kTestLimits.wallMs, qPrintable(QString::number(took)));
        if (unreadable) {
            const auto *pdfContent = content.as<BoardMediaContent::Pdf>();
            // Opened (the page tree is fine), the first page never drawn.
            QVERIFY(content.as<BoardMediaContent::Failed>() || (pdfContent && pdfContent->firstPage.isNull()));
        }
    }

    // Quitting kills the helpers: a page deep in a hostile PDF keeps no
    // worker, and the process's end waits a fraction of a second at most.
    void quittingWaitsForNoHelper()
    {
        const PdfHelperDecoder decoder({ helper() }, { 60, 1024, 120'000 });
        const std::shared_ptr<const BoardMediaDocument> document = decoder.openPdf(nestedForms());
        QVERIFY(document);
        std::atomic<bool> drawn = false;
        boardMediaJobs().start([document, &drawn] {
            (void)document->page(0, QSize(200, 200));
            drawn = true;
        });
        // Board media hold at most their share of the image workers: an
        // image decode still finds a thread.
        if (imageWorkers().maxThreadCount() > 1) {
            for (int i = 0; i < 3; ++i) {
                boardMediaJobs().start([document] { (void)document->page(0, QSize(200, 200)); });
            }
            std::atomic<bool> imageRan = false;
            imageWorkers().start([&imageRan] { imageRan = true; });
            QTRY_VERIFY_WITH_TIMEOUT(imageRan, 2000);
            QVERIFY(boardMediaJobs().runningCount() < imageWorkers().maxThreadCount());
        }
        QTest::qWait(300); // the page is being drawn
        QVERIFY(!drawn);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(finishKeptPools());
        QVERIFY2(timer.elapsed() < kFinishKeptPoolsWaitMs + 200, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(drawn);
    }

    void theAppStartsWithoutPopplerAndFindsItsHelper()
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), { QStringLiteral(HALVERY_APP_PROGRAM) });
        QVERIFY(ldd.waitForFinished(30'000));
        const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY2(libraries.contains(QStringLiteral("libQt6Widgets")), qPrintable(libraries));
        QVERIFY2(!libraries.contains(QStringLiteral("poppler")), qPrintable(libraries));
        const QFileInfo app(QStringLiteral(HALVERY_APP_PROGRAM));
        QVERIFY(QFileInfo(app.dir().filePath(QStringLiteral("halvery-pdf-helper"))).isExecutable());
    }

    void defaultPathsStartBesideTheProgram()
    {
        const QStringList paths = PdfHelperDecoder::defaultPaths();
        QCOMPARE(paths.size(), 2);
        QCOMPARE(paths.first(), QCoreApplication::applicationDirPath() + QStringLiteral("/halvery-pdf-helper"));
        QVERIFY(paths.last().endsWith(QStringLiteral("/halvery/halvery-pdf-helper")));
    }
};

HALVERY_TEST(PdfHelperTest);
#include "tst_pdfhelper.moc"
