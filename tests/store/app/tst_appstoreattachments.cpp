// Files and images of a draft: the attach limits, uploads in the background,
// server drafts' files and images, and the images of a restored prompt.

#include "store/FakeSessionsAPI.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/composer/ImageAttachment.h"
#include "store/images/ChatImageCache.h"
#include "support/TestMain.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;

namespace {

// Encodes a one-colour PNG in memory. Size and colour are the whole content, so images that must
// count as different need another size or colour.
QByteArray pngBytes(int width, int height, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Called in UploadFixture's initializer list: StoreFixture builds the store in its constructor, so
// the config must already carry the API by then.
AppStore::Config withAPI(const std::shared_ptr<SessionsAPI> &api)
{
    AppStore::Config config;
    config.api = api;
    return config;
}

// A base class rather than a member of UploadFixture: bases are built in the order they are
// listed, before members, so the API exists when StoreFixture is given its config. It has to stay
// first in that list.
struct APIHolder
{
    std::shared_ptr<FakeSessionsAPI> api = std::make_shared<FakeSessionsAPI>();
};

// A store with a fake API on the store's own virtual clock.
struct UploadFixture : APIHolder, StoreFixture
{
    UploadFixture()
        : StoreFixture(withAPI(api))
    {
        // The clock belongs to StoreFixture, so the fake can get it only once the bases are built,
        // and it needs it before the first upload or fetch.
        api->clock = &clock;
        store->start();
        goOnline();
        // Lists session s, then forgets what starting and connecting sent, so the tests count
        // their own messages alone.
        source.yield(M { M::Sessions { { sampleInfo("s") } } });
        drain();
        source.sent.clear();
    }
    FakeSessionsAPI &fake() { return *api; }
    SessionState &st() { return store->state("s"); }
    // Advances virtual time first, so that due answers and timers fire, then drains so that their
    // queued results land. In these tests 100 ms covers one round of fake answers, and a further
    // 500 ms the pause before a draft is sent.
    void settle(qint64 ms)
    {
        clock.advance(ms);
        drain();
    }
    QList<AppToServer::DraftSet> drafts() const { return source.sentOf<AppToServer::DraftSet>(); }
};

// Names are the prefix plus the index (f0, f1, ...). They matter: the fake looks up a planned
// upload failure by file name and derives the uploaded id from it.
QList<AppStore::AttachedFile> files(int count, qint64 size = 10, const QString &prefix = QStringLiteral("f"))
{
    QList<AppStore::AttachedFile> out;
    for (int i = 0; i < count; ++i)
        out.append({ prefix + QString::number(i), QByteArray(size, 'x') });
    return out;
}

} // namespace

// Tests that need a store build a fixture of their own, so nothing carries over between them.
// Uploads, fetches and the draft pause run on the virtual clock; preparing an image runs on a
// worker thread in real time, which is why those results are awaited with QTRY macros after the
// clock was advanced.
class AppStoreAttachmentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attachLimits_data()
    {
        QTest::addColumn<int>("already");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<int>("refusal"); // -1: accepted
        QTest::addColumn<QString>("banner");
        QTest::addColumn<int>("filesAfter");
        const qint64 limit = FileAttachmentError::kMaxFileBytes;
        // 6 + 2 = 8 just reaches the limit and passes; 6 + 3 = 9 in the next row is refused as a
        // whole, so the draft stays at 6 and is not filled up to 8.
        QTest::newRow("two onto six") << 6 << QList<qint64> { 1, 1 } << -1 << "" << 8;
        QTest::newRow("three onto six") << 6 << QList<qint64> { 1, 1, 1 } << int(FileAttachmentError::Kind::tooMany)
                                        << "A message holds at most 8 files" << 6;
        QTest::newRow("exactly the size limit") << 0 << QList<qint64> { limit } << -1 << "" << 1;
        // One bad file refuses the batch: n0 and n2 would fit, yet nothing is attached. The banner
        // names the file at fault, here the second one.
        QTest::newRow("second one too large") << 0 << QList<qint64> { 1, limit + 1, 1 }
                                              << int(FileAttachmentError::Kind::tooLarge) << "n1 is over 32 MB" << 0;
    }
    void attachLimits()
    {
        QFETCH(int, already);
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, refusal);
        QFETCH(QString, banner);
        QFETCH(int, filesAfter);
        UploadFixture f;
        QList<DraftFile> existing;
        // These files carry a ChatFile, so they count as uploaded and start no upload of their
        // own.
        for (int i = 0; i < already; ++i)
            existing.append(DraftFile { QString::number(i), "old", 1, ChatFile { QString::number(i), "old", 1 } });
        f.st().setDraftFiles(existing);
        QList<AppStore::AttachedFile> batch;
        // Named by position, which is what the expected banner with n1 relies on.
        for (int i = 0; i < sizes.size(); ++i)
            batch.append({ QStringLiteral("n%1").arg(i), QByteArray(sizes.at(i), 'x') });
        const std::optional<FileAttachmentError> result = f.store->attachFiles(batch, "s");
        QCOMPARE(result.has_value(), refusal >= 0);
        if (result) {
            QCOMPARE(int(result->kind), refusal);
            QCOMPARE(result->bannerMessage(), banner);
            // The limits are checked before the first upload starts, so a refusal leaves no upload
            // behind.
            QVERIFY(f.fake().uploads.isEmpty());
        } else {
            // Uploads start within attachFiles itself; the clock has not moved yet.
            QCOMPARE(f.fake().uploads.size(), sizes.size());
        }
        QCOMPARE(f.st().draftFiles().size(), filesAfter);
    }

    void attachWhileOffline()
    {
        UploadFixture f;
        f.goOffline();
        // An empty batch is not refused even when offline, as there is nothing to upload.
        QVERIFY(!f.store->attachFiles({}, "s"));
        const auto refused = f.store->attachFiles(files(1), "s");
        QCOMPARE(refused->bannerMessage(), QStringLiteral("Files need the server: reconnect, then attach again"));
        QVERIFY(f.st().draftFiles().isEmpty());
    }

    void uploadsLandAndSyncTheDraft()
    {
        UploadFixture f;
        QVERIFY(!f.store->attachFiles(files(2), "s"));
        // The files show in the draft at once, while their uploads are still running.
        QCOMPARE(f.st().draftFiles().size(), 2);
        QVERIFY(f.store->hasUploadingFiles("s"));
        f.settle(100);
        QVERIFY(!f.store->hasUploadingFiles("s"));
        // The server's record of the file, with the id given by the fake, is filled in when the
        // upload ends.
        QCOMPARE(f.st().draftFiles().first().file, std::optional(ChatFile { "f-f0", "f0", 10 }));
        // Both uploads ended together, so after the pause a single draft message carries the two
        // files.
        f.settle(500);
        QCOMPARE(f.drafts().size(), 1);
        QCOMPARE(f.drafts().first().files,
            std::optional(QList<ChatFile> { ChatFile { "f-f0", "f0", 10 }, ChatFile { "f-f1", "f1", 10 } }));
    }

    void failedUploadRemovesTheFileAndSaysWhy()
    {
        UploadFixture f;
        f.fake().uploadFailures.insert("f0", std::make_exception_ptr(ServerError::http(413, "too big for the server")));
        // A cancelled upload is the quiet case: its file goes away like a failed one, but no
        // banner is set.
        f.fake().uploadFailures.insert("c0", std::make_exception_ptr(CancelledError()));
        QVERIFY(!f.store->attachFiles(files(1), "s"));
        f.settle(100);
        QVERIFY(f.st().draftFiles().isEmpty());
        QCOMPARE(*f.store->lastError(), QStringLiteral("f0 did not upload: too big for the server"));
        f.store->clearError();
        QVERIFY(!f.store->attachFiles(files(1, 10, "c"), "s"));
        f.settle(100);
        QVERIFY(f.st().draftFiles().isEmpty());
        QVERIFY(!f.store->lastError());
        // The pause for a draft message has passed too: a file that did not upload leaves nothing
        // to sync.
        f.settle(500);
        QVERIFY(f.drafts().isEmpty());
    }

    void removedWhileUploading()
    {
        UploadFixture f;
        QVERIFY(!f.store->attachFiles(files(1), "s"));
        f.store->removeDraftFile(f.st().draftFiles().first().id, "s");
        QVERIFY(f.st().draftFiles().isEmpty());
        // 600 ms covers the upload (100) and the draft pause (500), so a late result would have
        // shown up in the list or as a sent draft.
        f.settle(600);
        QVERIFY(f.st().draftFiles().isEmpty());
        QVERIFY(f.drafts().isEmpty()); // nothing uploaded reached the draft
    }

    void serverDraftFiles()
    {
        UploadFixture f;
        const ChatFile a { "a", "a.txt", 1 };
        // d1 is uploaded; d2 has no ChatFile yet and so is still uploading, which the server
        // cannot know about.
        f.st().setDraftFiles({ DraftFile { "d1", "a.txt", 1, a }, DraftFile { "d2", "up.bin", 5, std::nullopt } });
        const QList<DraftFile> before = f.st().draftFiles();
        f.st().setIsComposerEditing(true); // files apply at once, text or not
        f.source.yield(M { M::Draft { "s", "", 1, "other", {}, { a } } });
        f.drain();
        // The server lists the file the draft already has, so the local entries stay as they are,
        // ids included.
        QCOMPARE(f.st().draftFiles(), before);
        const ChatFile b { "b", "b.txt", 2 };
        f.source.yield(M { M::Draft { "s", "", 2, "other", {}, { b } } });
        f.drain();
        QCOMPARE(f.st().draftFiles().size(), 2);
        // The server's list replaces the uploaded files, a by b, while the running upload d2 is
        // kept behind them.
        QCOMPARE(f.st().draftFiles().at(0).file, std::optional(b));
        QCOMPARE(f.st().draftFiles().at(1).id, QStringLiteral("d2"));
    }

    void serverDraftImages()
    {
        UploadFixture f;
        const QByteArray red = pngBytes(4, 4);
        // Prepared here from the same bytes the fake will serve, so the draft image that lands
        // must equal it.
        const DraftImage prepared = ImageAttachment::prepare(red);
        f.fake().images.insert("img-1", red);
        f.source.yield(M { M::Draft { "s", "", 1, "other", { ChatImage { "img-1", ImageMediaType::png } }, {} } });
        f.drain();
        // The draft names images by id alone; the bytes have to be fetched first, and that takes
        // virtual time.
        QVERIFY(f.st().draftImages().isEmpty());
        f.settle(100);
        // The image is prepared on a worker thread.
        QTRY_COMPARE(f.st().draftImages(), QList<DraftImage> { prepared });

        // A missing image is skipped with a banner; two drafts in a row: only
        // the newer lands. (While editing, images apply at once.)
        f.st().setIsComposerEditing(true);
        // The fake has no image under this id, so its fetch fails.
        f.source.yield(M { M::Draft { "s", "", 2, "other", { ChatImage { "gone", ImageMediaType::png } }, {} } });
        f.drain();
        f.settle(50);
        f.source.yield(M { M::Draft { "s", "", 3, "other", {}, {} } });
        f.drain();
        QVERIFY(f.st().draftImages().isEmpty()); // cleared at once
        f.settle(100);
        QVERIFY(f.st().draftImages().isEmpty()); // the older task dropped its list
        // The older list is dropped, but its failure is still reported.
        QVERIFY(f.store->lastError()->startsWith("Could not load a draft image"));
    }

    void serverDraftWithTheSameImagesFetchesNothing()
    {
        UploadFixture f;
        // The local image has the id the server names. That match alone is enough to skip the
        // fetch.
        f.st().setDraftImages({ DraftImage { "img-1", ImageMediaType::png, "AAAA", 1, 1 } });
        f.st().setIsComposerEditing(true);
        f.source.yield(M { M::Draft { "s", "", 1, "other", { ChatImage { "img-1", ImageMediaType::png } }, {} } });
        f.drain();
        f.settle(100);
        QVERIFY(f.fake().imageFetches.isEmpty());
    }

    void restoredImagesKeepTheirOrder()
    {
        // Each image is prepared on a worker thread; they still land in the order restored,
        // every one of them, with their bytes seeded for the strip.
        UploadFixture f;
        QList<ChatImage> restored;
        QList<DraftImage> expected;
        for (int i = 0; i < 4; ++i) {
            // Width and hue differ for each image, so the four get different ids and a wrong order
            // would fail the comparison.
            const QByteArray bytes = pngBytes(5 + i, 3, QColor::fromHsv(i * 60, 200, 200));
            const QString id = QStringLiteral("r%1").arg(i);
            f.fake().images.insert(id, bytes);
            restored.append(ChatImage { id, ImageMediaType::png });
            expected.append(ImageAttachment::prepare(bytes));
        }
        f.source.yield(M { M::PromptRestored { "s", "back", restored, {} } });
        f.drain();
        for (int i = 0; i < 4 && f.st().draftImages().size() < 4; ++i) {
            f.settle(100);
            // The images land one per round: the clock lets one fetch answer, then real time
            // passes until the worker is done with it.
            QTRY_COMPARE(f.st().draftImages().size(), i + 1);
        }
        QCOMPARE(f.st().draftImages(), expected);
        // The cache is seeded under the id of the prepared image, not under the server's r0 to r3.
        for (const DraftImage &image : expected)
            QVERIFY(f.store->imageCache().seededIDs().contains(image.id));
    }

    void restoredImagesKeepTheLimit()
    {
        UploadFixture f;
        QList<DraftImage> seven;
        // Seven leaves room for one more, so the limit is met in the middle of the restored list.
        for (int i = 0; i < 7; ++i)
            seven.append(DraftImage { QString::number(i), ImageMediaType::png, "AAAA" + QString::number(i), 1, 1 });
        f.st().setDraftImages(seven);
        f.fake().images.insert("r1", pngBytes(3, 3, Qt::green));
        f.fake().images.insert("r2", pngBytes(3, 3, Qt::blue));
        f.source.yield(M { M::PromptRestored {
            "s", "back", { ChatImage { "r1", ImageMediaType::png }, ChatImage { "r2", ImageMediaType::png } }, {} } });
        f.drain();
        f.settle(100); // r1 arrives and is the eighth (prepared on a worker thread)
        QTRY_COMPARE(f.st().draftImages().size(), 8);
        f.settle(100); // r2 would be the ninth
        QTRY_VERIFY(f.store->lastError().has_value());
        QCOMPARE(f.st().draftImages().size(), 8);
        QCOMPARE(*f.store->lastError(), QStringLiteral("Up to 8 images per message"));
        // Forgets what was sent up to here, so the count below covers the last 500 ms.
        f.source.sent.clear();
        f.settle(500);
        QCOMPARE(f.drafts().size(), 1); // one send for the restored text and images
    }

    void preparePassesSmallImagesAndRedrawsLargeOnes()
    {
        const QByteArray small = pngBytes(10, 20);
        const DraftImage kept = ImageAttachment::prepare(small);
        // A small image is not encoded again: its data is the base64 text of the very bytes passed
        // in.
        QCOMPARE(kept.data, QString::fromLatin1(small.toBase64()));
        // The id comes from the data, so equal bytes give equal ids.
        QCOMPARE(kept.id, DraftImage::imageID(kept.data));
        QCOMPARE(kept.pixelWidth, 10);
        QCOMPARE(kept.pixelHeight, 20);

        // The longer side is brought to 2000 and the other follows: 1500 x 2000 / 3000 = 1000.
        const DraftImage redrawn = ImageAttachment::prepare(pngBytes(3000, 1500));
        QCOMPARE(redrawn.pixelWidth, 2000);
        QCOMPARE(redrawn.pixelHeight, 1000);

        // A photo-sized PNG holds more pixels than Qt decodes by default.
        const DraftImage photo = ImageAttachment::prepare(pngBytes(6000, 4000));
        QCOMPARE(photo.pixelWidth, 2000);
        // 4000 x 2000 / 6000 = 1333.3, kept as 1333.
        QCOMPARE(photo.pixelHeight, 1333);

        try {
            (void)ImageAttachment::prepare(QByteArray("not an image"));
            // Reached when prepare returns instead of throwing.
            QFAIL("no error");
        } catch (const ImageAttachmentError &e) {
            QCOMPARE(e.message(), QStringLiteral("Could not read that image"));
        }
    }

    // The size is read before anything is decoded: an image whose decode
    // would pass the limit even at the size the draft keeps is refused at
    // once; one whose format decodes scaled (SVG, JPEG) is decoded small.
    void hugeImagesAreRefusedOrDecodedSmall_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("outcome"); // "tooLarge" or the kept size "WxH"
        // 6000 x 6000 decodes to 144 MB: refused before decoding.
        QTest::newRow("PNG of 6000 x 6000") << pngBytes(6000, 6000) << "tooLarge";
        // At 4 bytes a pixel the full size would take 484 MB, but drawn straight at 2000 x 2000 it
        // takes 16 MB.
        QTest::newRow("SVG of 11000 x 11000") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='11000' height='11000'>"
                                                                     "<rect width='11000' height='5500' fill='red'/></svg>")
                                              << "2000x2000";
        // Both sides shrink by 450: 900000 / 450 = 2000 and 450000 / 450 = 1000.
        QTest::newRow("SVG of 900000 x 450000") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='900000' height='450000'/>") << "2000x1000";
    }
    void hugeImagesAreRefusedOrDecodedSmall()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, outcome);
        try {
            const DraftImage image = ImageAttachment::prepare(data);
            QCOMPARE(QStringLiteral("%1x%2").arg(image.pixelWidth).arg(image.pixelHeight), outcome);
        } catch (const ImageAttachmentError &e) {
            // An error of another kind puts its message in place of the outcome, so a failing row
            // shows what went wrong.
            QCOMPARE(e.kind() == ImageAttachmentError::Kind::tooLarge ? QStringLiteral("tooLarge") : e.message(), outcome);
        }
    }
};

HALVERY_TEST(AppStoreAttachmentsTest);
#include "tst_appstoreattachments.moc"
