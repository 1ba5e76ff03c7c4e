// Attaching to a draft: images within their limits (a failing one skipped,
// only the first failure in the banner), files handed to the store one at a
// time (offline and too many end the call), files read from disk within the
// limit (a FIFO or a folder never opened, a large file never read whole),
// what a paste or drop brings by its data, and the worker road that
// prepares off the GUI thread and applies in arrival order.

#include "net/api/ServerClient.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/composer/AttachmentIntake.h"
#include "store/composer/AttachmentRouting.h"
#include "store/composer/ComposerModel.h"
#include "store/composer/FileAttachment.h"
#include "store/images/ChatImageCache.h"
#include "store/session/SessionState.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <sys/stat.h>

using namespace halvery;
using namespace halvery::test;

namespace {

using M = ServerToApp;
using AttachmentReply = TestSessionServer::Reply;

// Encodes a plain one-colour image in memory. Tests that need distinct images vary the size or the
// colour, because attaching the same bytes again adds nothing to the draft.
QByteArray encoded(int width, int height, const char *format, QRgb colour = 0xff336699)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// An online store over the loopback server, whose uploads never finish (so
// the draft's files stay as attached).
struct AttachFixture
{
    // The handler is in place before the store starts, so no upload can get a different answer.
    // The store is then brought online and told of session s, the id that state() and model() use.
    AttachFixture()
    {
        server.listen();
        server.setHandler([](const TestSessionServer::Request &) { return std::optional<AttachmentReply>(AttachmentReply::hold()); });
        AppStore::Config config;
        config.api = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, httpClock);
        f = std::make_unique<StoreFixture>(config);
        f->store->start();
        f->goOnline();
        f->source.yield(M { M::Sessions { { sampleInfo(QStringLiteral("s")) } } });
        f->drain();
    }
    SessionState &state() { return f->store->state(QStringLiteral("s")); }
    // Builds a new model on each call. What one call changes has to live in the store for the next
    // to see it, as when an image is opened through one model and read through another.
    ComposerModel model() { return ComposerModel(*f->store, QStringLiteral("s")); }
    // No error and an empty text look the same here, so tests that need a cleared banner ask
    // lastError() directly.
    QString banner() { return f->store->lastError().value_or(QString()); }
    QStringList fileNames()
    {
        QStringList out;
        for (const DraftFile &file : state().draftFiles())
            out.append(file.name);
        return out;
    }

    // Members are destroyed in reverse order, so the store goes first, while the server and the
    // clock it was built with still exist.
    TestSessionServer server;
    VirtualClock httpClock;
    std::unique_ptr<StoreFixture> f;
};

// The content is a run of x, which is no image, so the data stays a file whatever its name says.
AttachedFileData named(const QString &name, qint64 size = 10)
{
    return { name, QByteArray(size, 'x') };
}

} // namespace

class AttachmentsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The bad image in the middle is skipped and the third still attached, so the draft holds a
    // PNG and a JPEG in their given order.
    void unreadableMiddleImage()
    {
        AttachFixture a;
        const QByteArray first = encoded(40, 30, "PNG");
        const QByteArray third = encoded(30, 40, "JPEG");
        // The counter rises by one when the editor should take the focus, so comparing it with
        // this value shows whether a call asked for that.
        const qint64 focus = a.state().editorFocusRequest();
        const auto failure = a.model().attach({ first, QByteArray("not an image"), third });
        QCOMPARE(failure->kind(), ImageAttachmentError::Kind::unreadable);
        QCOMPARE(a.state().draftImages().size(), 2);
        QCOMPARE(a.state().draftImages().at(0).mediaType, ImageMediaType::png);
        QCOMPARE(a.state().draftImages().at(1).mediaType, ImageMediaType::jpeg);
        QCOMPARE(a.banner(), QStringLiteral("Could not read that image"));
        QCOMPARE(a.state().editorFocusRequest(), focus); // no focus after a failure
        // The same image again: unchanged, no failure, the banner cleared.
        QVERIFY(!a.model().attach({ first }));
        QCOMPARE(a.state().draftImages().size(), 2);
        QVERIFY(!a.f->store->lastError());
        QCOMPARE(a.state().editorFocusRequest(), focus + 1);
    }

    void ninthImage()
    {
        AttachFixture a;
        QList<QByteArray> eight;
        // The widths run from 10 to 17 to make eight different images; equal ones would count once
        // and not reach the limit.
        for (int i = 0; i < 8; ++i)
            eight.append(encoded(10 + i, 10, "PNG"));
        QVERIFY(!a.model().attach(eight));
        QCOMPARE(a.state().draftImages().size(), 8);
        const auto failure = a.model().attach({ encoded(30, 30, "PNG") });
        QCOMPARE(failure->kind(), ImageAttachmentError::Kind::tooMany);
        QCOMPARE(a.banner(), QStringLiteral("Up to 8 images per message"));
        QCOMPARE(a.state().draftImages().size(), 8);
    }

    void removeAndOpen()
    {
        AttachFixture a;
        (void)a.model().attach({ encoded(10, 10, "PNG"), encoded(12, 10, "PNG") });
        const QString first = a.state().draftImages().at(0).id;
        const QString second = a.state().draftImages().at(1).id;
        QVERIFY(a.model().openDraftImage(second));
        QCOMPARE(a.model().openedDraftChatImage()->id, second);
        // Removing the image that is not open leaves the open one as it is; removing the open one
        // also closes it.
        a.model().removeImage(first);
        QCOMPARE(a.state().openedDraftImageID(), second);
        a.model().removeImage(second);
        QVERIFY(!a.state().openedDraftImageID());
        // An unknown id is refused, so nothing is open when closeDraftImage runs below, and
        // closing nothing must not ask for the focus.
        QVERIFY(!a.model().openDraftImage(QStringLiteral("gone")));
        const qint64 focus = a.state().editorFocusRequest();
        a.model().closeDraftImage();
        QCOMPARE(a.state().editorFocusRequest(), focus);
    }

    // Attached images reach the image cache as the bytes they were made
    // from: the cache's bookkeeping holds at once and exactly (draft-only,
    // seeded bytes equal to what the text says), nothing is ever requested,
    // and an image removed, or a draft sent, before its decoding is done
    // loses nothing.
    void attachedImagesSeedTheCache()
    {
        AttachFixture a;
        ChatImageCache &cache = a.f->store->imageCache();
        // Taken before attaching, because finished decodings raise it: two images add 2, even if
        // one of them has left the draft by then.
        const qint64 revision = cache.revision();
        (void)a.model().attach({ encoded(40, 30, "PNG"), encoded(30, 40, "PNG", 0xff993366) });
        const QList<DraftImage> images = a.state().draftImages();
        QCOMPARE(images.size(), 2);
        qint64 bytes = 0;
        for (const DraftImage &image : images) {
            QVERIFY(cache.seededIDs().contains(image.id));
            // The draft keeps images as base64 text, 4 characters for 3 bytes, while the cache
            // counts the raw bytes. The text is therefore decoded before its size is added.
            bytes += QByteArray::fromBase64(image.data.toLatin1()).size();
            cache.load(image.id);
            QVERIFY(!cache.isLoading(image.id)); // draft-only
        }
        QCOMPARE(cache.seededTotal(), bytes);

        // Removed before its decoding is done: the draft loses it, the
        // decoding lands harmlessly, and the other image is unharmed.
        a.model().removeImage(images.at(0).id);
        QCOMPARE(a.state().draftImages(), QList<DraftImage> { images.at(1) });
        QTRY_COMPARE(cache.revision(), revision + 2);
        // The colour differs from the default one of the removed image, so it shows that the right
        // picture was decoded.
        QCOMPARE(cache.decodedImage(images.at(1).id).pixelColor(0, 0), QColor(0x99, 0x33, 0x66));

        // Sent before its decoding is done: the prompt carries the image, and
        // the decoding still lands.
        (void)a.model().attach({ encoded(20, 20, "PNG", 0xff00ff00) });
        const DraftImage third = a.state().draftImages().last();
        a.state().setDraftText(QStringLiteral("look"));
        a.model().send();
        const QList<AppToServer::Prompt> sent = a.f->source.sentOf<AppToServer::Prompt>();
        QCOMPARE(sent.size(), 1);
        // The second image from the first call and the green one: the removed image must not be
        // sent.
        QCOMPARE(sent.first().images.size(), 2);
        QCOMPARE(sent.first().images.last().data, third.data);
        // The draft has been sent, yet the decoded picture still has to appear under the same id.
        // The check repeats while events run, since decoding ends later.
        QTRY_COMPARE(cache.decodedImage(third.id).size(), QSize(20, 20));
        for (const TestSessionServer::Request &request : a.server.requests())
            QVERIFY(!request.path.startsWith("/api/images/"));
    }

    void filesSevenPlusThree()
    {
        AttachFixture a;
        QList<DraftFile> seven;
        // Put straight into the state, without attaching, so no upload is started for these seven.
        for (int i = 0; i < 7; ++i)
            seven.append(DraftFile { QString::number(i), QStringLiteral("f%1").arg(i), 1, ChatFile {} });
        a.state().setDraftFiles(seven);
        // One place is free. a.zip takes it as the eighth file, b.zip fails with tooMany and ends
        // the call, and c.zip is not added either.
        const auto failure = a.model().attachFiles({ named("a.zip"), named("b.zip"), named("c.zip") });
        QCOMPARE(failure->kind, FileAttachmentError::Kind::tooMany);
        QCOMPARE(a.banner(), QStringLiteral("A message holds at most 8 files"));
        QCOMPARE(a.fileNames().size(), 8);
        QCOMPARE(a.fileNames().last(), QStringLiteral("a.zip"));
    }

    // The limit is 32 * 1024 * 1024 = 33,554,432 bytes and includes that size; one byte more is
    // refused.
    void fileSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exactly 32 MiB") << qint64(33'554'432) << true;
        QTest::newRow("one byte more") << qint64(33'554'433) << false;
    }
    void fileSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        AttachFixture a;
        // The large file stands in the middle to show that one refused for its size is skipped and
        // the call goes on: z.txt is still attached, which leaves 2 of 3.
        const auto failure = a.model().attachFiles({ named("small.txt"), named("big.bin", size), named("z.txt") });
        QCOMPARE(!failure, accepted);
        QCOMPARE(a.fileNames().size(), accepted ? 3 : 2);
        if (!accepted)
            QCOMPARE(a.banner(), QStringLiteral("big.bin is over 32 MB"));
    }

    void offline()
    {
        AttachFixture a;
        // Being offline ends the call at once, so none of the three files is kept and the banner
        // speaks of the connection, not of a file.
        a.f->goOffline();
        const auto failure = a.model().attachFiles({ named("a"), named("b"), named("c") });
        QVERIFY(failure);
        QCOMPARE(failure->kind, FileAttachmentError::Kind::offline);
        QCOMPARE(a.banner(), QStringLiteral("Files need the server: reconnect, then attach again"));
        QVERIFY(a.fileNames().isEmpty());
    }

    // A PNG among the files joins the images; the archive is a file.
    void imageFileJoinsImages()
    {
        AttachFixture a;
        QVERIFY(!a.model().attachFiles({ { QStringLiteral("shot.png"), encoded(20, 20, "PNG") }, named("a.zip") }));
        QCOMPARE(a.state().draftImages().size(), 1);
        QCOMPARE(a.fileNames(), QStringList { QStringLiteral("a.zip") });
    }

    void firstRefusalOnly()
    {
        AttachFixture a;
        // The three lists are images, files and refusals. The good image is attached although
        // refusals came with it, and the banner shows the first of the two.
        a.model().attachAttachments(PastedAttachments { { encoded(10, 10, "PNG") }, {},
            { FileAttachmentError::tooLarge(QStringLiteral("big.mov")), FileAttachmentError::notAttachable() } });
        QCOMPARE(a.state().draftImages().size(), 1);
        QCOMPARE(a.banner(), QStringLiteral("big.mov is over 32 MB"));
        // An image failure wins over the refusals.
        a.model().attachAttachments(
            PastedAttachments { { QByteArray("junk") }, {}, { FileAttachmentError::notAttachable() } });
        QCOMPARE(a.banner(), QStringLiteral("Could not read that image"));
    }

    void readingFiles()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Never opened: opening a FIFO for reading would block.
        auto read = FileAttachment::read(fifo);
        QCOMPARE(std::get<FileAttachmentError>(read), FileAttachmentError::unreadable(QStringLiteral("pipe")));
        // A folder gives an error in the result as well; read() reports failures by value and does
        // not throw.
        read = FileAttachment::read(dir.path());
        QVERIFY(std::holds_alternative<FileAttachmentError>(read));

        // 40 MB (sparse): refused by its size, not read.
        QFile big(dir.filePath(QStringLiteral("big.bin")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Sets the length without writing data. 40,000,000 is above the limit of 33,554,432.
        QVERIFY(big.resize(40'000'000));
        big.close();
        // The second argument replaces the file name in messages; without it the last part of the
        // path is used, as with the pipe above.
        read = FileAttachment::read(big.fileName(), QStringLiteral("Big"));
        QCOMPARE(std::get<FileAttachmentError>(read), FileAttachmentError::tooLarge(QStringLiteral("Big")));

        QFile small(dir.filePath(QStringLiteral("n.txt")));
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.write("hello");
        small.close();
        read = FileAttachment::read(small.fileName());
        QCOMPARE(std::get<AttachedFileData>(read), (AttachedFileData { QStringLiteral("n.txt"), "hello" }));

        // The symbol follows the extension, with letter case ignored. A missing or unknown
        // extension falls back to the document symbol.
        QCOMPARE(FileAttachment::symbolName(QStringLiteral("clip.mp4")), QStringLiteral("film"));
        QCOMPARE(FileAttachment::symbolName(QStringLiteral("clip.MOV")), QStringLiteral("film"));
        QCOMPARE(FileAttachment::symbolName(QStringLiteral("notes.txt")), QStringLiteral("doc"));
        QCOMPARE(FileAttachment::symbolName(QStringLiteral("README")), QStringLiteral("doc"));
        QCOMPARE(FileAttachment::symbolName(QStringLiteral("x.qqqzz")), QStringLiteral("doc"));
    }

    // What a paste or drop takes from its data.
    void mimeRouting_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("isDrop");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("paths");
        QTest::addColumn<int>("images");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("refusals");
        QTest::newRow("text") << "text" << false << false << 0 << 0 << QStringList() << 0;
        QTest::newRow("image with text") << "imageText" << false << false << 0 << 0 << QStringList() << 0;
        QTest::newRow("file manager copy") << "fileUrls" << false << true << 3 << 0 << QStringList() << 0;
        QTest::newRow("PNG data") << "png" << false << true << 0 << 1 << QStringList() << 0;
        QTest::newRow("video data") << "video" << false << true << 0 << 0 << QStringList { "Pasted video.mp4" } << 0;
        QTest::newRow("dropped text") << "text" << true << false << 0 << 0 << QStringList() << 0;
        QTest::newRow("dropped web link") << "webUrl" << true << true << 0 << 0 << QStringList() << 1;
        QTest::newRow("dropped image with text") << "imageText" << true << true << 0 << 1 << QStringList() << 0;
    }
    void mimeRouting()
    {
        QFETCH(QString, kind);
        QFETCH(bool, isDrop);
        QFETCH(bool, taken);
        QFETCH(int, paths);
        QFETCH(int, images);
        QFETCH(QStringList, files);
        QFETCH(int, refusals);
        QMimeData data;
        if (kind == "text") {
            data.setText(QStringLiteral("hello"));
        } else if (kind == "imageText") {
            data.setText(QStringLiteral("caption"));
            data.setData(QStringLiteral("image/png"), encoded(4, 4, "PNG"));
        } else if (kind == "fileUrls") {
            // File links come back as paths and are not read at this step, so these files need not
            // exist.
            data.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")),
                QUrl::fromLocalFile(QStringLiteral("/tmp/b.jpg")), QUrl::fromLocalFile(QStringLiteral("/tmp/c.zip")) });
            data.setText(QStringLiteral("/tmp/a.png")); // file managers add the paths as text
        } else if (kind == "png") {
            data.setData(QStringLiteral("image/png"), encoded(4, 4, "PNG"));
            // A second format beside the PNG, as programs often offer one picture in several. The
            // row expects one image, not two.
            data.setData(QStringLiteral("image/tiff"), QByteArray("tiff"));
        } else if (kind == "video") {
            // Raw data has no file name, so the routing has to supply one: "Pasted video.mp4" in
            // this row.
            data.setData(QStringLiteral("video/mp4"), QByteArray("movie"));
        } else if (kind == "webUrl") {
            data.setUrls({ QUrl(QStringLiteral("https://example.com/a")) });
        }
        const std::optional<AttachmentRouting::Incoming> incoming
            = isDrop ? AttachmentRouting::dropped(data) : AttachmentRouting::pasted(data);
        QCOMPARE(incoming.has_value(), taken);
        // Data that is not taken has no contents to compare, and reading the empty optional would
        // be undefined.
        if (!incoming)
            return;
        QCOMPARE(incoming->paths.size(), paths);
        QCOMPARE(incoming->pasted.images.size(), images);
        QStringList names;
        for (const AttachedFileData &file : incoming->pasted.files)
            names.append(file.name);
        QCOMPARE(names, files);
        QCOMPARE(incoming->pasted.refusals.size(), refusals);
    }

    void splitByContent()
    {
        QTemporaryDir dir;
        // The QFile closes when the lambda returns, so the bytes are on disk before the routing
        // looks at them.
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return file.fileName();
        };
        const QString png = write(QStringLiteral("shot.png"), encoded(8, 8, "PNG"));
        // A JPEG with no extension has to land among the images, which shows that the content
        // decides and not the name.
        const QString jpegNoExtension = write(QStringLiteral("photo"), encoded(8, 8, "JPEG"));
        const QString zip = write(QStringLiteral("a.zip"), QByteArrayLiteral("PK\x03\x04 zip"));
        const AttachmentRouting::Split split = AttachmentRouting::split({ png, zip, jpegNoExtension });
        QCOMPARE(split.images, (QStringList { png, jpegNoExtension }));
        QCOMPARE(split.files, QStringList { zip });
        // Reads what split() only sorts. The missing file becomes a refusal under its short name,
        // and the two others are still read.
        const PastedAttachments read = AttachmentRouting::attachments({ png, zip, dir.filePath("missing.bin") });
        QCOMPARE(read.images.size(), 1);
        QCOMPARE(read.files.size(), 1);
        QCOMPARE(read.refusals, QList<FileAttachmentError> { FileAttachmentError::unreadable("missing.bin") });
    }

    // The worker road: sending waits while a batch prepares; batches apply
    // in the order they came.
    void intakeAppliesInOrder()
    {
        AttachFixture a;
        a.state().setDraftText(QStringLiteral("look"));
        AttachmentIntake &intake = AttachmentIntake::of(*a.f->store);
        // Much larger than the second image, so its preparation takes longer. If batches were
        // applied as they finished, the small one would be likely to come first.
        const QByteArray slow = encoded(3000, 2500, "PNG", 0xff102030);
        const QByteArray quick = encoded(8, 8, "PNG");
        intake.add(QStringLiteral("s"), [slow] { return PastedAttachments { { slow }, {}, {} }; });
        intake.add(QStringLiteral("s"), [quick] { return PastedAttachments { { quick }, {}, {} }; });
        // Checked right after adding: the session is blocked from the moment a batch is queued.
        // canSend() is false although the draft already has text.
        QVERIFY(intake.isPreparing(QStringLiteral("s")));
        QVERIFY(!a.model().canSend());
        QVERIFY(a.f->waitFor([&] { return intake.isIdle(); }));
        QVERIFY(a.model().canSend());
        QCOMPARE(a.state().draftImages().size(), 2);
        // The width has gone from 3000 to 2000, so large images are scaled down while they are
        // prepared.
        QCOMPARE(a.state().draftImages().at(0).pixelWidth, 2000); // the slow one, redrawn, first
        QCOMPARE(a.state().draftImages().at(1).pixelWidth, 8);
    }

    // The store goes away while a batch may still be in work. The job captures nothing, so it can
    // run to its end without the store.
    void intakeDroppedWithStore()
    {
        auto a = std::make_unique<AttachFixture>();
        AttachmentIntake::of(*a->f->store).add(QStringLiteral("s"), [] {
            return PastedAttachments { { encoded(1500, 1500, "PNG") }, {}, {} };
        });
        // Drops the store alone; the fixture's server and clock live on until the test ends.
        a->f->store.reset();
        // The worker finishes; nothing is applied, nothing crashes.
        AttachmentIntake::waitForWorkers();
        // Runs what the worker may have posted back to this thread. A result that still tried to
        // reach the store would fail here and not in a later test.
        QCoreApplication::processEvents();
    }
};

HALVERY_TEST(AttachmentsTest);
#include "tst_attachments.moc"
