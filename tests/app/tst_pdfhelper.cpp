// Board PDFs are drawn by a helper process per PDF: a sample opens with its
// page count and sizes and draws its pages; bytes that are no PDF and a
// missing helper read as unreadable. Helpers outlive the worker thread that
// asked for them, a few stay alive at a time and a document whose helper
// ended opens again at its next page; a document of 200,000 pages opens and
// draws its last page. Hostile PDFs made here (forms drawing each other 24
// levels deep, a cross-reference stream declaring 20 million objects, a
// 60000 x 60000 image) end at the helper's limits, as unreadable or drawn; a
// helper that does not answer is ended at its wall-clock limit, and a deep
// page waits a few wall limits at most; quitting kills the helpers instead
// of waiting for them. Board media never hold every image worker. The app
// itself starts without poppler, and finds the helper beside itself.

#include "app/PdfHelperDecoder.h"
#include "net/WorkerPool.h"
#include "store/images/ImageWorkers.h"
#include "support/SamplePdf.h"
#include "support/TestMain.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QtEndian>
#include <QtTest/QTest>

#include <atomic>
#include <thread>

using namespace halvery;
using namespace halvery::test;

namespace {

// Two CPU seconds a request, and a wall-clock limit (five minutes) that only
// a machine a hundred times too busy for the CPU limit would reach.
const PdfHelperDecoder::Limits kTestLimits { 2, 1024, 5 * 60'000 };

// A PDF of the given objects (numbered from 1, each "<< ... >>" or a
// stream), with a classic cross-reference table, or none when the last
// object is a cross-reference stream that `xrefStream` makes from the
// objects' offsets.
QByteArray pdfOf(
    const QList<QByteArray> &objects, const std::function<QByteArray(const QList<qint64> &offsets)> &xrefStream = {})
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
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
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

// `count` pages of 200 x 300 points, each drawing one line.
QByteArray manyPages(int count)
{
    QByteArray kids;
    kids.reserve(qsizetype(count) * 12);
    for (int i = 0; i < count; ++i)
        kids += QByteArray::number(i + 4) + " 0 R ";
    QList<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>",
        stream({}, "0 0 m 200 300 l S") };
    objects.reserve(count + 3);
    for (int i = 0; i < count; ++i)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 3 0 R >>";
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
        QTRY_COMPARE(
            PdfHelperDecoder::runningCount(), (document ? 1 : 0) + (content.as<BoardMediaContent::Pdf>() ? 1 : 0));
    }

    // A helper is started for a worker thread that ends when idle: it goes
    // on drawing the document's pages after that thread ended.
    void helpersOutliveTheThreadThatAskedForThem()
    {
        const PdfHelperDecoder decoder({ helper() }, kTestLimits);
        std::shared_ptr<const BoardMediaDocument> document;
        std::thread worker([&] { document = decoder.openPdf(samplePdf(3)); });
        worker.join();
        QVERIFY(document);
        const PdfHelperDecoder::Endings before = PdfHelperDecoder::endings();
        const QImage page = document->page(2, QSize(200, 200));
        QVERIFY(!page.isNull());
        QCOMPARE(page.height(), 200);
        QCOMPARE(PdfHelperDecoder::runningCount(), 1);
        QCOMPARE(PdfHelperDecoder::endings().otherwise, before.otherwise);
    }

    // At most `helpers` stay alive: the least recently used idle one ends to
    // make room, and its document opens again at its next page. What a
    // document holds counts for the media cache.
    void aFewHelpersStayAlive()
    {
        PdfHelperDecoder::Limits limits = kTestLimits;
        limits.helpers = 2;
        const PdfHelperDecoder decoder({ helper() }, limits);
        QList<std::shared_ptr<const BoardMediaDocument>> documents;
        const QByteArray bytes = samplePdf(2);
        for (int i = 0; i < 3; ++i) {
            documents << decoder.openPdf(bytes);
            QVERIFY(documents.last());
            QVERIFY(!documents.last()->page(0, QSize(100, 100)).isNull());
            QCOMPARE(PdfHelperDecoder::runningCount(), std::min(i + 1, 2));
        }
        // The first one's helper made room for the third.
        QVERIFY(!documents.first()->page(1, QSize(100, 100)).isNull());
        QCOMPARE(PdfHelperDecoder::runningCount(), 2);
        QVERIFY(documents.first()->heldBytes() >= bytes.size());
        documents.clear();
        QCOMPARE(PdfHelperDecoder::runningCount(), 0);
    }

    // The opening reads the page tree's count and the first pages' sizes, not
    // every page's: a long document opens at once, and its last page is
    // found when asked for.
    void hugeDocumentsOpen()
    {
        constexpr int kPages = 200'000;
        const PdfHelperDecoder decoder({ helper() }, kTestLimits);
        const std::shared_ptr<const BoardMediaDocument> document = decoder.openPdf(manyPages(kPages));
        QVERIFY(document);
        QCOMPARE(document->pageCount(), kPages);
        QCOMPARE(document->pageSize(0), QSizeF(200, 300));
        const QImage last = document->page(kPages - 1, QSize(100, 300));
        QVERIFY(!last.isNull());
        QCOMPARE(last.size(), QSize(100, 150));
    }

    // What the limits promise, on a quiet machine as on a busy one: a helper
    // that draws too long is ended by its CPU-time limit (a few seconds of
    // CPU, whatever the load), one that allocates too much by its memory
    // limit, and the app goes on with the page or the PDF as unreadable.
    void hostilePdfsEndInSeconds_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<bool>("atCpuLimit"); // else either answer is fine, at a limit or drawn
        QTest::newRow("forms 24 levels deep") << nestedForms() << true;
        QTest::newRow("20 million objects declared") << hugeObjectCount() << false;
        QTest::newRow("60000 x 60000 image") << hugeImage() << false;
    }

    void hostilePdfsEndInSeconds()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(bool, atCpuLimit);
        const PdfHelperDecoder decoder({ helper() }, kTestLimits);
        const PdfHelperDecoder::Endings before = PdfHelperDecoder::endings();
        const BoardMediaContent content = BoardMediaCache::decode(
            pdf, BoardMediaCache::Kind::pdf, BoardMediaCache::kDefaultMemoryLimitBytes, &decoder);
        const PdfHelperDecoder::Endings after = PdfHelperDecoder::endings();
        // No request needed its wall-clock limit.
        QCOMPARE(after.wallLimit, before.wallLimit);
        if (atCpuLimit) {
            // Opened (the page tree is fine), the first page ended at the
            // CPU limit: the PDF reads as unreadable.
            QCOMPARE(after.cpuLimit, before.cpuLimit + 1);
            QVERIFY(content.as<BoardMediaContent::Failed>());
            QCOMPARE(content.as<BoardMediaContent::Failed>()->message, QStringLiteral("This PDF could not be read"));
        } else {
            QVERIFY(content.as<BoardMediaContent::Failed>() || content.as<BoardMediaContent::Pdf>());
        }
    }

    // A helper that takes no CPU and never answers is ended when its
    // request passes the wall-clock limit: the PDF reads as unreadable.
    void aSilentHelperEndsAtTheWallLimit()
    {
        QTemporaryDir dir;
        const QString silent = dir.filePath(QStringLiteral("silent-helper"));
        QFile script(silent);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 600\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        PdfHelperDecoder::Limits limits = kTestLimits;
        limits.wallMs = 200;
        const PdfHelperDecoder decoder({ silent }, limits);
        const PdfHelperDecoder::Endings before = PdfHelperDecoder::endings();
        QVERIFY(!decoder.openPdf(samplePdf(1)));
        QCOMPARE(PdfHelperDecoder::endings().wallLimit, before.wallLimit + 1);
        QCOMPARE(PdfHelperDecoder::runningCount(), 0);
    }

    // A page deep in the document may take a request's wall-clock time for
    // each stretch of pages walked to it, but never more than a few: the
    // last page of a document of a million pages holds a board-media worker
    // for three wall limits, not a hundred and one.
    void aDeepPageWaitsAFewWallLimitsAtMost_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qint64>("limits");
        QTest::newRow("the opening") << 0 << qint64(1);
        QTest::newRow("last page of the first stretch") << 9'999 << qint64(1);
        QTest::newRow("first page of the second stretch") << 10'000 << qint64(2);
        QTest::newRow("third stretch") << 25'000 << qint64(3);
        QTest::newRow("fourth stretch") << 30'000 << qint64(3);
        QTest::newRow("last of a million pages") << 999'999 << qint64(3);
    }
    void aDeepPageWaitsAFewWallLimitsAtMost()
    {
        QFETCH(int, index);
        QFETCH(qint64, limits);
        QCOMPARE(PdfHelperDecoder::pageWallMs(index, 20'000), limits * 20'000);
    }

    // The helper's answer is checked before its pixels are taken: a page
    // larger than the box asked for, or of a format this Qt does not have,
    // is refused (its helper ended), and the page reads as undrawn.
    void answersAreCheckedAgainstTheRequest_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("taken");
        QTest::newRow("fits the box") << 100 << 80 << int(QImage::Format_RGB32) << true;
        QTest::newRow("16384 x 4096 for a 720 x 720 box") << 16'384 << 4096 << int(QImage::Format_RGB32) << false;
        QTest::newRow("a pixel wider than the box") << 721 << 80 << int(QImage::Format_RGB32) << false;
        QTest::newRow("format past the last") << 100 << 80 << int(QImage::NImageFormats) + 100 << false;
        QTest::newRow("negative format") << 100 << 80 << -3 << false;
    }

    void answersAreCheckedAgainstTheRequest()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, format);
        QFETCH(bool, taken);
        // A helper of the test's own: one page of any size, and pages as given.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("answering-helper"));
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/usr/bin/python3\n"
                                    "import os, struct\n"
                                    "def read(n):\n"
                                    "    data = b''\n"
                                    "    while len(data) < n:\n"
                                    "        part = os.read(0, n - len(data))\n"
                                    "        if not part: raise SystemExit(0)\n"
                                    "        data += part\n"
                                    "    return data\n"
                                    "def write(data):\n"
                                    "    while data: data = data[os.write(1, data):]\n"
                                    "while True:\n"
                                    "    kind, index, w, h, size = struct.unpack('=IiiiQ', read(24))\n"
                                    "    read(size)\n"
                                    "    if kind == 1:\n"
                                    "        write(struct.pack('=ii', 1, 0))\n"
                                    "    else:\n"
                                    "        write(struct.pack('=iiii', %1, %2, %3, %1 * 4))\n"
                                    "        write(bytes(%1 * 4 * min(%2, 100)))\n")
                         .arg(width)
                         .arg(height)
                         .arg(format)
                         .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const PdfHelperDecoder decoder({ path }, kTestLimits);
        const std::shared_ptr<const BoardMediaDocument> document = decoder.openPdf(samplePdf(1));
        QVERIFY(document);
        QCOMPARE(document->pageCount(), 1);
        const QImage page = document->page(0, QSize(720, 720));
        QCOMPARE(!page.isNull(), taken);
        if (taken)
            QCOMPARE(page.size(), QSize(width, height));
        QCOMPARE(PdfHelperDecoder::runningCount(), taken ? 1 : 0);
    }

    // Quitting kills the helpers: a page deep in a hostile PDF keeps no
    // worker, and the process's end waits for no drawing (the page comes
    // back undrawn as soon as its helper is gone).
    void quittingWaitsForNoHelper()
    {
        const PdfHelperDecoder decoder({ helper() }, { 60, 1024, 120'000 });
        const std::shared_ptr<const BoardMediaDocument> document = decoder.openPdf(nestedForms());
        QVERIFY(document);
        std::atomic<bool> drawn = false;
        std::atomic<bool> drawnBlank = false;
        boardMediaJobs().start([document, &drawn, &drawnBlank] {
            drawnBlank = document->page(0, QSize(200, 200)).isNull();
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
            QTRY_VERIFY(imageRan);
            QVERIFY(boardMediaJobs().runningCount() < imageWorkers().maxThreadCount());
        }
        QTest::qWait(300); // the page is being drawn
        QVERIFY(!drawn);
        // The wait is generous: a drawing the kill did not stop would keep
        // it for a minute of CPU time.
        QVERIFY(finishKeptPools(kEventuallyMs));
        QVERIFY(drawn);
        QVERIFY(drawnBlank);
        // The pages still waiting for a slot were dropped with the end: none
        // starts a helper later (in the app's next turn, or a later test).
        QCOMPARE(boardMediaJobs().waitingCount(), 0);
        QCOMPARE(boardMediaJobs().runningCount(), 0);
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
