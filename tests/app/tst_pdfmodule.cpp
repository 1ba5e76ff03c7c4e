// The app's board PDF decoder loads poppler as a module on the first PDF:
// the built module opens PDFs through it (also after a path that fails), and
// without a module a PDF reads as unreadable instead of failing the app.
// The app itself starts without poppler.

#include "app/PdfModuleDecoder.h"
#include "support/TestMain.h"
#include "support/SamplePdf.h"

#include <QtCore/QBuffer>
#include <QtCore/QProcess>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

class PdfModuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensThroughTheModule_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<int>("pages");
        const QString built = QStringLiteral(HALVERY_PDF_MODULE);
        const QString missing = QStringLiteral("/nonexistent/halvery_pdf.so");
        QTest::newRow("built module") << QStringList { built } << 2;
        QTest::newRow("a missing path, then the built module") << QStringList { missing, built } << 2;
        QTest::newRow("no module") << QStringList { missing } << 0;
    }

    void opensThroughTheModule()
    {
        QFETCH(QStringList, paths);
        QFETCH(int, pages);
        const PdfModuleDecoder decoder(paths);
        const std::shared_ptr<const BoardMediaDocument> document = decoder.openPdf(samplePdf(2));
        QCOMPARE(document ? document->pageCount() : 0, pages);
        if (document)
            QVERIFY(!document->page(1, QSize(300, 300)).isNull());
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
    }

    void theAppStartsWithoutPoppler()
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), { QStringLiteral(HALVERY_APP_PROGRAM) });
        QVERIFY(ldd.waitForFinished(30'000));
        const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY2(libraries.contains(QStringLiteral("libQt6Widgets")), qPrintable(libraries));
        QVERIFY2(!libraries.contains(QStringLiteral("poppler")), qPrintable(libraries));
    }

    void defaultPathsStartBesideTheProgram()
    {
        const QStringList paths = PdfModuleDecoder::defaultPaths();
        QCOMPARE(paths.size(), 2);
        QCOMPARE(paths.first(), QCoreApplication::applicationDirPath() + QStringLiteral("/halvery_pdf.so"));
        QVERIFY(paths.last().endsWith(QStringLiteral("/halvery/halvery_pdf.so")));
    }
};

HALVERY_TEST(PdfModuleTest);
#include "tst_pdfmodule.moc"
