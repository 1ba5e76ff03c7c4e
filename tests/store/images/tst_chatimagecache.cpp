// The chat image cache against the loopback session server serving api/images/<id>: one
// request per id, failures and retries, draft-only ids, the seeded store's bounds, decoded
// sizes, and loads that end after the cache is gone.

#include "net/Clock.h"
#include "net/api/ServerClient.h"
#include "store/images/ChatImageCache.h"
#include "store/images/ImageWorkers.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QBuffer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

using namespace halvery;
using namespace halvery::test;

using Reply = TestSessionServer::Reply;

namespace {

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

DraftImage draft(const QString &id, const QByteArray &bytes)
{
    return DraftImage { id, ImageMediaType::png, QString::fromLatin1(bytes.toBase64()), 0, 0 };
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// Occupies every image worker until opened, so work queued meanwhile is seen
// pending whatever the scheduler does; opens itself when it goes.
class WorkerGate
{
public:
    explicit WorkerGate(QThreadPool &pool)
        : m_held(std::max(1, pool.maxThreadCount()))
    {
        for (int i = 0; i < m_held; ++i) {
            pool.start([state = m_state] {
                state->started.release();
                state->open.acquire();
            });
        }
        m_state->started.acquire(m_held); // every worker is now waiting here
    }
    ~WorkerGate() { open(); }
    void open()
    {
        if (m_held > 0)
            m_state->open.release(std::exchange(m_held, 0));
    }

private:
    struct State
    {
        QSemaphore started;
        QSemaphore open;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    int m_held;
};

} // namespace

class ChatImageCacheTest : public QObject
{
    Q_OBJECT

    // Requests for one image's path so far.
    int requestsFor(const QString &id) const
    {
        const QByteArray path = "/api/images/" + id.toUtf8();
        return int(std::count_if(m_server.requests().cbegin(), m_server.requests().cend(),
            [&](const TestSessionServer::Request &r) { return r.path == path; }));
    }

    std::unique_ptr<ChatImageCache> makeCache(qint64 limit = ChatImageCache::kDefaultMemoryLimitBytes)
    {
        return std::make_unique<ChatImageCache>(
            ServerClient::createDirect(m_server.baseUrl(), 15'000, 300'000, {}, m_clock), limit);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.listen()); }

    void init()
    {
        m_server.clearRequests();
        m_failing.clear();
        m_server.setHandler([this](const TestSessionServer::Request &r) -> std::optional<Reply> {
            if (!r.path.startsWith("/api/images/"))
                return std::nullopt;
            const QByteArray id = r.path.mid(int(qstrlen("/api/images/")));
            if (m_failing.contains(id)) {
                m_failing.remove(id);
                return Reply::error(500, QStringLiteral("broken"));
            }
            if (id == "notimage")
                return Reply::raw("definitely not an image");
            if (id == "huge")
                return Reply::raw(png(600, 600), "image/png");
            return Reply::raw(png(40, 30), "image/png");
        });
    }

    void twoViewsMakeOneRequest()
    {
        auto cache = makeCache();
        QSignalSpy revisions(cache.get(), &ChatImageCache::revisionChanged);
        cache->load("a");
        cache->load("a"); // a second view appearing at once
        QVERIFY(cache->isLoading("a"));
        QTRY_COMPARE(cache->revision(), qint64(1));
        QCOMPARE(requestsFor("a"), 1);
        QCOMPARE(cache->image("a").size(), QSize(40, 30));
        QCOMPARE(cache->decodedBytes(), qint64(40 * 30 * 4));
        cache->load("a"); // cached: no request
        QTest::qWait(20);
        QCOMPARE(requestsFor("a"), 1);
        QCOMPARE(revisions.size(), 1);
    }

    void failureThenSuccess()
    {
        auto cache = makeCache();
        m_failing.insert("b");
        QSignalSpy failures(cache.get(), &ChatImageCache::failedIDsChanged);
        cache->load("b");
        QTRY_VERIFY(cache->failedIDs().contains("b"));
        QVERIFY(cache->image("b").isNull());
        cache->load("b"); // shown again: fetched again, keeping the failed look meanwhile
        QVERIFY(cache->failedIDs().contains("b"));
        QTRY_VERIFY(!cache->failedIDs().contains("b"));
        QCOMPARE(requestsFor("b"), 2);
        QVERIFY(!cache->image("b").isNull());
        QCOMPARE(failures.size(), 2);

        cache->load("notimage"); // a body that is not an image fails alike
        QTRY_VERIFY(cache->failedIDs().contains("notimage"));
        QCOMPARE(cache->revision(), qint64(1));
    }

    void decodedSizeIsBounded()
    {
        // 600 x 600 compresses to little, but decoded it would take 1.4 MB, more than the
        // whole cache.
        auto cache = makeCache(1024 * 1024);
        cache->load("huge");
        QTRY_VERIFY(cache->failedIDs().contains("huge"));
        QCOMPARE(cache->decodedBytes(), qint64(0));
        QCOMPARE(cache->revision(), qint64(0));
    }

    void unsafeIDsAreNeverFetched()
    {
        auto cache = makeCache();
        for (const QString &id : { QString(), QStringLiteral("."), QStringLiteral("..") }) {
            cache->load(id);
            QVERIFY(cache->failedIDs().contains(id));
            QVERIFY(!cache->isLoading(id));
        }
        QTest::qWait(20);
        QVERIFY(m_server.requests().isEmpty());
    }

    void draftOnlyIDsAreNeverRequested()
    {
        auto cache = makeCache();
        // Draft bytes that do not decode, then trimmed away by newer seeds.
        cache->seedDraft(draft("d", "not an image"));
        for (int i = 0; i < 17; ++i)
            cache->seed(draft(QStringLiteral("n%1").arg(i), "x"));
        QVERIFY(!cache->seededIDs().contains("d"));
        cache->load("d");
        QVERIFY(!cache->isLoading("d"));
        // Once sent, the server has it.
        cache->seedSent({ draft("d", "still not an image") });
        // Once the worker is done, the first look forgets bytes that do not decode.
        QTRY_VERIFY((void(cache->image("d")), !cache->seededIDs().contains("d")));
        cache->load("d");
        QVERIFY(cache->isLoading("d"));
        QTRY_VERIFY(!cache->isLoading("d"));
        QCOMPARE(requestsFor("d"), 1);
        QTest::qWait(20);
        QCOMPARE(requestsFor("n0") + requestsFor("n16"), 0);
    }

    void seededBounds()
    {
        auto cache = makeCache();
        const QByteArray small = noise(100 * 1024);
        for (int i = 0; i < 17; ++i)
            cache->seed(draft(QStringLiteral("s%1").arg(i), small));
        QCOMPARE(cache->seededIDs().size(), 16);
        QCOMPARE(cache->seededIDs().first(), QStringLiteral("s1"));
        QCOMPARE(cache->seededTotal(), qint64(16 * small.size()));

        // Re-seeding keeps the id's place and corrects the total.
        cache->seed(draft("s5", noise(10)));
        QCOMPARE(cache->seededIDs().at(4), QStringLiteral("s5"));
        QCOMPARE(cache->seededTotal(), qint64(15 * small.size() + 10));

        cache->seed(draft("big", noise(20 * 1024 * 1024)));
        QCOMPARE(cache->seededIDs(), QStringList { "big" });
        QCOMPARE(cache->seededTotal(), qint64(20 * 1024 * 1024));
        QTest::qWait(50); // the worker decodes (and fails) the noise
        QCOMPARE(cache->revision(), qint64(0));

        // Text that is not strict Base64 (a line break) seeds nothing.
        DraftImage broken = draft("broken", png(4, 4));
        broken.data.insert(4, u'\n');
        cache->seed(broken);
        QVERIFY(!cache->seededIDs().contains("broken"));
    }

    void seededImagesShowAndComeBack()
    {
        // Room for one 200 x 200 image (160,000 bytes decoded).
        auto cache = makeCache(200'000);
        cache->seed(draft("one", png(200, 200)));
        QTRY_COMPARE(cache->revision(), qint64(1));
        cache->seed(draft("one", png(200, 200, Qt::red))); // already decoded: nothing changes
        cache->seed(draft("two", png(200, 200)));
        QTRY_COMPARE(cache->revision(), qint64(2));
        QCOMPARE(cache->decodedBytes(), qint64(160'000)); // "one" was evicted
        // Decoded again from its seeded bytes, without a request or a new revision.
        QCOMPARE(cache->image("one").size(), QSize(200, 200));
        QCOMPARE(cache->image("one").pixelColor(0, 0), QColor(Qt::darkCyan));
        QCOMPARE(cache->revision(), qint64(2));
        QVERIFY(m_server.requests().isEmpty());
    }

    // Draft images come with their bytes, or are already held: their text is
    // not decoded, and the strip's look-up never decodes on the GUI thread.
    void draftSeedsDecodeOnWorkers()
    {
        // Room for one 200 x 200 image (160,000 bytes decoded).
        auto cache = makeCache(200'000);
        const QByteArray one = png(200, 200);
        cache->seedDraft(draft("one", one), one);
        QCOMPARE(cache->seededIDs(), QStringList { "one" });
        QCOMPARE(cache->seededTotal(), qint64(one.size()));
        QTRY_COMPARE(cache->revision(), qint64(1));
        const QByteArray two = png(200, 200, Qt::red);
        cache->seedDraft(draft("two", two), two);
        QTRY_COMPARE(cache->revision(), qint64(2)); // "one" was evicted

        // Not decoded here: null now, back from a worker with a new revision.
        QVERIFY(cache->decodedImage("one").isNull());
        QTRY_COMPARE(cache->revision(), qint64(3));
        QCOMPARE(cache->decodedImage("one").pixelColor(0, 0), QColor(Qt::darkCyan));

        // A held id keeps its bytes: its text (here not even Base64) is not read.
        DraftImage held = draft("two", two);
        held.data = QStringLiteral("%%%");
        cache->seedDraft(held);
        cache->seedSent({ held });
        QCOMPARE(cache->seededIDs(), (QStringList { "one", "two" }));
        QCOMPARE(cache->seededTotal(), qint64(one.size() + two.size()));
        cache->load("one");
        QVERIFY(!cache->isLoading("one")); // still draft-only
        QVERIFY(m_server.requests().isEmpty());

        // An id not held (its bytes trimmed, or a cache made since): its text
        // is decoded on a worker with the image; text that is no Base64 seeds
        // nothing. The workers are held meanwhile: nothing may be seeded until
        // they run, so none of it was decoded on this thread.
        const QByteArray three = png(20, 20);
        WorkerGate gate(imageWorkers());
        cache->seedDraft(draft("three", three));
        DraftImage broken = draft("broken", three);
        broken.data.insert(4, u'\n');
        cache->seedDraft(broken);
        QCoreApplication::processEvents();
        QVERIFY(!cache->seededIDs().contains("three"));
        gate.open();
        imageWorkers().waitForDone();
        QTRY_VERIFY(!cache->decodedImage("three").isNull());
        QCoreApplication::processEvents();
        QCOMPARE(cache->seededIDs(), (QStringList { "one", "two", "three" }));
        QCOMPARE(cache->seededTotal(), qint64(one.size() + two.size() + three.size()));
        cache->load("three");
        QVERIFY(!cache->isLoading("three"));
    }

    void loadEndingAfterCacheIsGone()
    {
        auto cache = makeCache();
        cache->load("late");
        cache.reset();
        QTRY_COMPARE(requestsFor("late"), 1);
        QTest::qWait(50); // the answer arrives and is dropped
    }

private:
    TestSessionServer m_server;
    VirtualClock m_clock;
    QSet<QByteArray> m_failing;
};

HALVERY_TEST(ChatImageCacheTest);
#include "tst_chatimagecache.moc"
