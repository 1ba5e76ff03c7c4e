// Board media fetched by path, decoded, revalidated with the server's version
// tag, and bounded in decoded size.

#include "net/Clock.h"
#include "store/FakeSessionsAPI.h"
#include "store/board/BoardMediaCache.h"
#include "support/TestMain.h"

#include <QtCore/QBuffer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <atomic>

using namespace halvery;
using namespace halvery::test;

namespace {

// Encodes in memory through a QBuffer, which has to be open for writing before save(). RGB32 takes
// 4 bytes a pixel, so a decoded 100 x 100 image counts as 40,000 bytes, however small its PNG is.
QByteArray png(int width, int height, QColor color = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG whose header says 20,000 x 20,000 pixels (1.6 GB decoded).
QByteArray hugePng()
{
    return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200004e2000004e200806000000e37046390000000b49444154789c63604005000010000139bd8f650000000049454e44ae426082");
}

// PDFs of "%PDF-n" pages, opened without a renderer; "%PDF-n undrawable"
// has pages that cannot be drawn. A document holds its bytes.
class FakeDocument final : public BoardMediaDocument
{
public:
    FakeDocument(int pages, bool drawable, qint64 held)
        : m_pages(pages)
        , m_drawable(drawable)
        , m_held(held)
    {
    }
    int pageCount() const override { return m_pages; }
    // Ignores the page number and fills the whole box, so the size of a drawn page equals the size
    // the cache asked for. A null image says that the page cannot be drawn.
    QImage page(int, QSize box) const override
    {
        if (!m_drawable)
            return {};
        QImage image(box, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    qint64 heldBytes() const override { return m_held; }

private:
    int m_pages;
    bool m_drawable;
    qint64 m_held;
};

class FakeDecoder final : public BoardMediaDecoder
{
public:
    // Reads the page count from the first word after "%PDF-": "%PDF-2 xxx" gives 2 pages, and
    // "%PDF-3 undrawable" gives 3 that cannot be drawn. Other bytes yield no document.
    std::shared_ptr<const BoardMediaDocument> openPdf(const QByteArray &bytes) const override
    {
        // Counted before the header check, so refused bytes count as an attempt too. The counter
        // is static and is not reset between tests; compare it with a value taken earlier.
        ++opened;
        if (!bytes.startsWith("%PDF-"))
            return nullptr;
        const QList<QByteArray> words = bytes.mid(5).split(' ');
        return std::make_shared<FakeDocument>(words.first().toInt(), !words.contains("undrawable"), bytes.size());
    }
    // Documents opened so far, on any thread.
    static inline std::atomic<int> opened = 0;
};

} // namespace

class BoardMediaCacheTest : public QObject
{
    Q_OBJECT

    VirtualClock m_clock;
    // Shared with the cache and with fetches in flight, so its use count shows who still holds it.
    std::shared_ptr<FakeSessionsAPI> m_api;
    std::unique_ptr<BoardMediaCache> m_cache;

    // Brings the requested fetches to their end: the virtual clock passes the API's delay, then
    // the event loop runs until no fetched path is loading. Call it after load, refresh or reload
    // and before checking a result, since answers arrive and are decoded asynchronously.
    void settle()
    {
        m_clock.advance(m_api->delayMs);
        QTRY_VERIFY(m_cache->decodedBytes() >= 0 && m_loadingNone());
    }
    bool m_loadingNone() const
    {
        // mediaFetches logs each request as a pair of the path and the version tag sent with it. A
        // path fetched twice is simply checked twice.
        for (const auto &[path, version] : m_api->mediaFetches) {
            if (m_cache->isLoading(path))
                return false;
        }
        return true;
    }
    // The fetches of one path so far.
    int fetches(const QString &path) const
    {
        return int(std::count_if(m_api->mediaFetches.cbegin(), m_api->mediaFetches.cend(),
            [&](const auto &f) { return f.first == path; }));
    }
    // Gives the message of a failed path and an empty string for one that is loading or shown. An
    // empty expected text in the data tables therefore means "no failure".
    QString failure(const QString &path)
    {
        const BoardMediaContent content = m_cache->content(path);
        return content.as<BoardMediaContent::Failed>() ? content.as<BoardMediaContent::Failed>()->message : QString();
    }

private Q_SLOTS:
    // The decoder is installed for the whole class, not per cache, so it is set once before the
    // first test and taken out after the last.
    void initTestCase() { BoardMediaCache::installDecoder(std::make_shared<FakeDecoder>()); }
    void cleanupTestCase() { BoardMediaCache::installDecoder(nullptr); }

    // A new API and cache for each test, so fetch counts start at zero and no answers carry over.
    // The clock is a member of the test object and keeps its time.
    void init()
    {
        m_api = std::make_shared<FakeSessionsAPI>();
        m_api->clock = &m_clock;
        m_cache = std::make_unique<BoardMediaCache>(m_api);
    }

    void cleanup()
    {
        // The cache goes first, so the answers released by the clock find no cache to fill. m_api
        // has to live on here, as it supplies the delay.
        m_cache.reset();
        m_clock.advance(m_api->delayMs); // fetches end with the cache gone
    }

    void oneFetchPerPath()
    {
        m_api->mediaAnswers.insert("a.png", BoardMediaFetch::fetched(png(4, 3), QStringLiteral("v1")));
        QVERIFY(m_cache->content("a.png").isLoading());
        QSignalSpy revisions(m_cache.get(), &BoardMediaCache::revisionChanged);
        m_cache->load("a.png");
        m_cache->load("a.png");
        // The path is already in flight, so two loads and a refresh naming it twice add up to one
        // fetch.
        m_cache->refresh({ "a.png", "a.png" });
        QCOMPARE(fetches("a.png"), 1);
        settle();
        QCOMPARE(revisions.size(), 1);
        const BoardMediaContent shown = m_cache->content("a.png");
        QVERIFY(shown.as<BoardMediaContent::Image>());
        QCOMPARE(shown.as<BoardMediaContent::Image>()->image.size(), QSize(4, 3));
        QCOMPARE(m_cache->version("a.png"), QStringLiteral("v1"));

        // Revalidation sends the tag; "not modified" changes nothing.
        m_api->mediaAnswers.insert("a.png", BoardMediaFetch::unchanged());
        // The repeated path is fetched once and the path that was never loaded is skipped, so the
        // total rises from 1 to 2.
        m_cache->refresh({ "a.png", "a.png", "never-shown.png" });
        QCOMPARE(m_api->mediaFetches.size(), 2);
        QCOMPARE(m_api->mediaFetches.last().second, QStringLiteral("v1"));
        settle();
        QCOMPARE(revisions.size(), 1);

        // An answer without a tag drops the stored one.
        m_api->mediaAnswers.insert("a.png", BoardMediaFetch::fetched(png(2, 2), std::nullopt));
        // Loading a path that is already shown asks the server again, unlike loading one that has
        // failed.
        m_cache->load("a.png");
        settle();
        QCOMPARE(m_cache->version("a.png"), std::nullopt);
        m_cache->load("a.png");
        QCOMPARE(m_api->mediaFetches.last().second, std::nullopt);
        settle();
    }

    void errorsReplaceOrKeep_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        // These three statuses replace the image with a message; with the empty texts below, the
        // image stays.
        QTest::newRow("404 replaces") << 404 << "File not found on the computer";
        QTest::newRow("415 replaces") << 415 << "Only images and PDFs can be shown";
        QTest::newRow("413 replaces") << 413 << "File too big to show (over 50 MB)";
        QTest::newRow("503 keeps") << 503 << QString();
        QTest::newRow("401 keeps") << 401 << QString();
    }

    void errorsReplaceOrKeep()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        m_api->mediaAnswers.insert("a.png", BoardMediaFetch::fetched(png(4, 3), QStringLiteral("v1")));
        m_cache->load("a.png");
        settle();
        // The earlier answer for this path is still registered, but the failure takes precedence
        // over it in the fake API.
        m_api->mediaFailures.insert("a.png", std::make_exception_ptr(ServerError::http(status, "x")));
        m_cache->refresh({ "a.png" });
        settle();
        QCOMPARE(failure("a.png"), shown);
        // The tag shares the fate of the image: kept with it, dropped with it. A tag without
        // content could bring a "not modified" answer with nothing to show.
        QCOMPARE(m_cache->version("a.png").has_value(), shown.isEmpty());
    }

    void messages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("400") << 400 << "Only images and PDFs can be shown";
        QTest::newRow("401") << 401 << "This device is not paired with the server. Open Settings > Pairing.";
        QTest::newRow("503") << 503 << "The server had a problem (503). Try again.";
        // A status without a text of its own falls back to the message carried by the error.
        QTest::newRow("418") << 418 << "teapot";
    }

    void messages()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QCOMPARE(BoardMediaCache::message(std::make_exception_ptr(ServerError::http(status, "teapot"))), message);
        QCOMPARE(BoardMediaCache::message(std::make_exception_ptr(ServerError::unreachable())),
            QStringLiteral("The server is not reachable"));
        // An exception that is not a ServerError gets the general text.
        QCOMPARE(BoardMediaCache::message(std::make_exception_ptr(std::runtime_error("x"))),
            QStringLiteral("This file could not be loaded"));
        QVERIFY(!BoardMediaCache::dropsContent(std::make_exception_ptr(ServerError::unreachable())));
    }

    void failuresStayUntilReload()
    {
        // No answer is registered for this path, which the fake API reports as a missing file.
        m_cache->load("gone.png");
        settle();
        QCOMPARE(failure("gone.png"), QStringLiteral("File not found on the computer"));
        // Neither load nor refresh retries a failed path, so the count stays at 1. It takes
        // reload, which puts the path back to loading at once and sends no tag.
        m_cache->load("gone.png");
        m_cache->refresh({ "gone.png" });
        QCOMPARE(fetches("gone.png"), 1);

        m_api->mediaAnswers.insert("gone.png", BoardMediaFetch::fetched(png(1, 1), QStringLiteral("v")));
        m_cache->reload("gone.png");
        QVERIFY(m_cache->content("gone.png").isLoading());
        m_cache->reload("gone.png"); // in flight: nothing
        QCOMPARE(fetches("gone.png"), 2);
        QCOMPARE(m_api->mediaFetches.last().second, std::nullopt);
        settle();
        QVERIFY(m_cache->content("gone.png").as<BoardMediaContent::Image>());
    }

    void decoding_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("failed");
        QTest::addColumn<bool>("isPdf");
        // The name decides the kind, regardless of case, and the bytes do not: "doc.pdf.png" is
        // handled as an image even though it holds PDF bytes, and so fails with the image message.
        QTest::newRow("capital PDF") << "doc.PDF" << QByteArray("%PDF-3") << QString() << true;
        QTest::newRow("zero pages") << "doc.pdf" << QByteArray("%PDF-0") << "This PDF could not be read" << true;
        QTest::newRow("no PDF") << "doc.pdf" << QByteArray("hello") << "This PDF could not be read" << true;
        // A page count of 3 is not enough: the first page is drawn as part of decoding, and a null
        // image there fails the whole file.
        QTest::newRow("first page cannot be drawn")
            << "doc.pdf" << QByteArray("%PDF-3 undrawable") << "This PDF could not be read" << true;
        QTest::newRow("pdf bytes under another name") << "doc.pdf.png" << QByteArray("%PDF-3") << "This image could not be read" << false;
        QTest::newRow("huge PNG") << "huge.png" << hugePng() << "This image could not be read" << false;
    }

    void decoding()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, failed);
        QFETCH(bool, isPdf);
        QCOMPARE(BoardMediaCache::kindOf(path) == BoardMediaCache::Kind::pdf, isPdf);
        m_api->mediaAnswers.insert(path, BoardMediaFetch::fetched(bytes, std::nullopt));
        m_cache->load(path);
        settle();
        QCOMPARE(failure(path), failed);
        if (failed.isEmpty()) {
            // The content is kept: what as() points at lives in it.
            const BoardMediaContent content = m_cache->content(path);
            const auto *pdf = content.as<BoardMediaContent::Pdf>();
            QVERIFY(pdf);
            QCOMPARE(pdf->document->pageCount(), 3);
            // The fake page fills its box, so this is the box the cache passes for a first page.
            QCOMPARE(pdf->firstPage.size(), QSize(720, 720));
        }
    }

    void decodedContentIsBounded()
    {
        // Room for two 100 x 100 images (40,000 bytes each).
        m_cache = std::make_unique<BoardMediaCache>(m_api, 90'000);
        for (const QString path : { "a.png", "b.png", "c.png" })
            m_api->mediaAnswers.insert(path, BoardMediaFetch::fetched(png(100, 100), QStringLiteral("v")));
        m_cache->load("a.png");
        m_cache->load("b.png");
        settle();
        // Reading counts as use. Without this line "a.png" would be the oldest and would be
        // dropped in place of "b.png".
        QVERIFY(m_cache->content("a.png").as<BoardMediaContent::Image>()); // read: b is now the oldest
        m_cache->load("c.png");
        settle();
        QCOMPARE(m_cache->decodedBytes(), 80'000);
        // A dropped path reads as loading, not as failed, and its tag goes too, so the next fetch
        // brings the full file.
        QVERIFY(m_cache->content("b.png").isLoading());
        QCOMPARE(m_cache->version("b.png"), std::nullopt);
        QVERIFY(m_cache->content("a.png").as<BoardMediaContent::Image>());
        // Shown again, it is fetched afresh.
        m_cache->load("b.png");
        // The extra parentheses keep the commas of the pair type from splitting the macro's
        // arguments.
        QCOMPARE(m_api->mediaFetches.last(), (std::pair<QString, std::optional<QString>>("b.png", std::nullopt)));
        settle();
    }

    // A PDF costs its first page and what its document holds (its bytes):
    // two documents of 60,000 bytes pass a bound their first pages fit.
    void pdfsCountWhatTheirDocumentsHold()
    {
        constexpr qint64 kFirstPage = qint64(BoardMediaCache::kThumbnailSide) * BoardMediaCache::kThumbnailSide * 4;
        // Room for two first pages and 100,000 bytes more. Each document holds 60,007 bytes, 7 of
        // them the header, so two need 120,014 on top of their pages and the older PDF is dropped.
        m_cache = std::make_unique<BoardMediaCache>(m_api, 2 * kFirstPage + 100'000);
        // The space ends the first word, so the fake decoder reads 2 pages and the filler only
        // adds to the size.
        const QByteArray bytes = "%PDF-2 " + QByteArray(60'000, 'x');
        m_api->mediaAnswers.insert("a.pdf", BoardMediaFetch::fetched(bytes, std::nullopt));
        m_api->mediaAnswers.insert("b.pdf", BoardMediaFetch::fetched(bytes, std::nullopt));
        m_cache->load("a.pdf");
        settle();
        QCOMPARE(m_cache->decodedBytes(), kFirstPage + bytes.size());
        m_cache->load("b.pdf");
        settle();
        QCOMPARE(m_cache->decodedBytes(), kFirstPage + bytes.size());
        QVERIFY(m_cache->content("a.pdf").isLoading());
        QVERIFY(m_cache->content("b.pdf").as<BoardMediaContent::Pdf>());
    }

    // The answer comes after the cache is gone: the fetch runs to its end, lets go
    // of the API and decodes nothing for no one.
    void fetchEndsWithTheCacheGone()
    {
        m_api->mediaAnswers.insert("a.pdf", BoardMediaFetch::fetched("%PDF-2", QStringLiteral("v1")));
        const int openedBefore = FakeDecoder::opened;
        // Taken while the test and the cache both hold the API. The count then goes up by one for
        // the fetch, back down when the cache is destroyed, and ends one lower when the fetch
        // finishes.
        const long holders = m_api.use_count();
        m_cache->load("a.pdf");
        QCOMPARE(m_api->mediaFetches.size(), 1);
        QCOMPARE(m_api.use_count(), holders + 1); // the fetch in flight holds the API
        m_cache.reset();
        QCOMPARE(m_api.use_count(), holders); // the cache's own hold is gone, the fetch's is not
        m_clock.advance(m_api->delayMs);
        // The fetch lets go asynchronously once the clock has moved, so this waits for the count
        // instead of checking it once.
        QTRY_COMPARE(m_api.use_count(), holders - 1);
        // The answer is a readable PDF, so decoding it would have raised the counter.
        QCOMPARE(FakeDecoder::opened, openedBefore);
    }
};

HALVERY_TEST(BoardMediaCacheTest);
#include "tst_boardmediacache.moc"
