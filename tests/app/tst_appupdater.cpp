// Self-update of AppImage builds against a loopback feed, with Ed25519 keys
// made here: a valid update replaces a temporary "AppImage" and starts it
// again; a tampered artifact, another key, a wrong length, a refused
// address or redirect install nothing; the install question for live
// sessions (asking also when the server cannot say), "Later", status lines,
// daily checks in virtual time, and no updater outside an AppImage. Fetches
// fail with their reason: a body cut short, a server that stops sending (a
// minute of virtual time) or drips its body, a redirect loop; a feed far past its limit holds
// the server back instead of filling memory; and a download a killed app
// left beside the AppImage goes at the next check.

#include "app/updates/AppImageInstaller.h"
#include "app/updates/AppUpdater.h"
#include "app/updates/Appcast.h"
#include "app/updates/UpdateFetch.h"
#include "app/updates/UpdateSignature.h"
#include "net/DiskWriter.h"
#include "net/local/ProcessRunner.h"
#include "store/prefs/DefaultsStore.h"
#include "support/AwaitTask.h"
#include "support/FlushWatch.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestMain.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <openssl/evp.h>

#include <atomic>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace halvery;
using namespace halvery::test;

namespace {

// An Ed25519 key pair made for one test.
class TestKey
{
public:
    // Each TestKey draws a new random pair, so a second instance gives a key that the first one's
    // signatures do not fit; the "another key" row rests on that. The unique_ptr deleters here are
    // plain function pointers, so EVP_PKEY_free has to be passed along with the pointer.
    TestKey()
        : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free)
    {
    }
    QString publicBase64() const
    {
        // An Ed25519 public key is 32 raw bytes. `length` goes in as the room in the buffer and
        // comes back as the bytes written, and only those are encoded, which gives 44 characters
        // of base64.
        unsigned char raw[32];
        size_t length = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key.get(), raw, &length);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), int(length)).toBase64());
    }
    QByteArray sign(const QByteArray &data) const
    {
        const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // Ed25519 does its own hashing, so the digest argument must stay null, and OpenSSL signs
        // with it only in the one-shot EVP_DigestSign, not through update and final calls. The
        // signature is 64 bytes long.
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get());
        unsigned char signature[64];
        size_t length = sizeof signature;
        EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char *>(data.constData()),
            size_t(data.size()));
        return QByteArray(reinterpret_cast<const char *>(signature), int(length));
    }

private:
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY *)> m_key;
};

// One `<item>` with its enclosure. The values go into the XML unescaped, so callers pass text
// without quotes, ampersands or angle brackets. `length` and `signature` are taken as given and
// need not match an artifact, which is how the tests announce something false.
QByteArray feedItem(const QString &build, const QString &shortVersion, const QString &url, qint64 length,
    const QByteArray &signature, const QString &os = QStringLiteral("linux"))
{
    // A single arg() call with all the strings fills the markers in one pass, so a percent sign
    // inside the URL is not taken for another marker. %2 appears twice, in the title and in the
    // enclosure.
    return QStringLiteral(R"(<item><title>Halvery %2</title>
        <enclosure url="%3" length="%4" type="application/octet-stream" sparkle:version="%1"
          sparkle:shortVersionString="%2" sparkle:os="%5" sparkle:edSignature="%6"/></item>)")
        .arg(build, shortVersion, url, QString::number(length), os, QString::fromLatin1(signature.toBase64()))
        .toUtf8();
}

// Joins the items into one document. An empty list still makes a well-formed feed, just with
// nothing on offer, and several tests use that for a check that succeeds and finds no update.
QByteArray feed(const QList<QByteArray> &items)
{
    QByteArray out = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><title>Halvery</title>)";
    for (const QByteArray &i : items)
        out += i;
    return out + "</channel></rss>";
}

// A feed server on a thread of its own, as a remote one is: it answers one
// request with a chunked body that does not end (up to 1 GiB), as fast as
// the client takes it, and counts what it got out.
class EndlessFeedServer
{
public:
    // Opens the listener before the constructor returns, so url() can be used at once: a client
    // that connects before the thread reaches accept waits in the backlog. If a socket call fails,
    // no thread is started and the port stays 0; the destructor allows for that with joinable().
    EndlessFeedServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so sin_port is 0 and the kernel picks a free port; getsockname then writes the
        // chosen one back into the same struct. Tests running side by side therefore do not
        // compete for a fixed port.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Started in the constructor's body, when all members are initialised, the two atomics
        // declared after m_thread among them. Starting it in the initialiser list would let
        // serve() touch them too early.
        m_thread = std::thread([this] { serve(); });
    }
    // The order matters: shutdown wakes a thread still blocked in accept, the join waits until
    // serve() has returned, and only then is the descriptor closed, so the thread cannot use a
    // number that has been given to another file. A body still being sent ends when the client
    // closes its end.
    ~EndlessFeedServer()
    {
        ::shutdown(m_listener, SHUT_RDWR); // ends a wait for a client
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    // The thread holds `this` and the object owns the listener's descriptor, so a copy would close
    // the descriptor twice and leave the thread with the wrong object.
    EndlessFeedServer(const EndlessFeedServer &) = delete;
    EndlessFeedServer &operator=(const EndlessFeedServer &) = delete;

    // The path is there only to make a plausible address: serve() does not look at what was
    // requested, so the same server stands in for a feed and for an artifact.
    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(m_port)); }
    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] qint64 sent() const { return m_sent; }

private:
    // Runs on m_thread and takes one client, without a second accept. It shares with the test's
    // thread only the listener, set before the thread started, and the two atomics.
    void serve()
    {
        const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer >= 0) {
            QByteArray head;
            char part[4096];
            // Reads up to the blank line that ends a request's head. The marker may be split
            // between two reads, so the search covers all the bytes gathered so far and not just
            // the last part.
            while (!head.contains("\r\n\r\n")) {
                const ssize_t got = ::recv(peer, part, sizeof part, 0);
                if (got <= 0)
                    break;
                head.append(part, got);
            }
            const QByteArray data(64 * 1024, 'x');
            // One chunk in HTTP's chunked coding: the size in hex, a line break, the data, a line
            // break. For 64 KiB the size line is "10000". The zero-size chunk that would end the
            // body is not sent, so the client cannot take the body for complete.
            const QByteArray chunk = QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
            if (sendAll(
                    peer, "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nTransfer-Encoding: chunked\r\n\r\n")) {
                // A chunk counts once the kernel has taken all of it, so sent() includes what
                // still lies in the socket buffers and can run ahead of what the client has read.
                // The limit of 1 GiB is 16384 chunks.
                while (m_sent < (qint64(1) << 30) && sendAll(peer, chunk))
                    m_sent += data.size();
            }
            ::close(peer);
        }
        // Set on every way out, also when accept failed or the client left early, so a test that
        // waits for isFinished() comes to an end. After it m_sent no longer changes.
        m_finished = true;
    }
    static bool sendAll(int socket, const QByteArray &bytes)
    {
        qsizetype at = 0;
        while (at < bytes.size()) {
            // send may take only part of the bytes, so the loop goes on from `at`. It blocks while
            // the client is not reading, and that is how back pressure shows in m_sent. Without
            // MSG_NOSIGNAL, a client that hung up would raise SIGPIPE and end the whole test
            // process.
            const ssize_t put = ::send(socket, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (put <= 0)
                return false; // the client closed its end
            at += put;
        }
        return true;
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    // Written by the server's thread and read by the test while the body is still going out, hence
    // atomic.
    std::atomic<qint64> m_sent = 0;
    std::atomic<bool> m_finished = false;
};

// All that an updater needs, with its surroundings played by plain members that a test sets before
// and reads after. The updater from make() keeps pointers to `defaults` and `clock` and callbacks
// that hold `this`, so the fixture must outlive it and must not move; tests declare the fixture
// first.
struct UpdaterFixture
{
    QTemporaryDir dir;
    LoopbackHttpServer server;
    TestKey key;
    MemoryDefaultsStore defaults;
    VirtualClock clock;
    // Initialised from `dir`, so `dir` has to stay declared above it: members are initialised in
    // the order of their declaration.
    QString appImage = dir.filePath(QStringLiteral("Halvery.AppImage"));
    QByteArray oldBytes = "#!/bin/sh\nexit 0\n";
    QByteArray newBytes;
    // The default says that the server answered and no session is live, so an install goes ahead
    // unasked. nullopt stands for a server that could not say, which is not the same as zero and
    // does lead to a question.
    std::optional<EmbeddedServerHealth> health = EmbeddedServerHealth { 0, std::nullopt };
    bool answer = true;
    bool holdsAnswer = false; // keeps the question open in `held`
    std::function<void(bool)> held;
    QList<UpdateInstallPrompt> prompts;
    QStringList relaunched;
    int quits = 0;
    // Only records the path and reports success. A test that wants the new file to run replaces
    // this member.
    std::function<bool(const QString &)> relaunch = [this](const QString &path) {
        relaunched.append(path);
        return true;
    };

    UpdaterFixture()
    {
        QFile file(appImage);
        file.open(QIODevice::WriteOnly);
        file.write(oldBytes);
        file.close();
        QFile::setPermissions(appImage, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The new AppImage is a script that writes a file named "marker" into the temporary
        // directory. That file shows that the installed bytes were really run, not merely copied
        // into place.
        newBytes = "#!/bin/sh\necho updated > \"" + dir.filePath(QStringLiteral("marker")).toUtf8() + "\"\n";
    }

    // The feed's signature of `artifact` as build `build`.
    QByteArray signature(const QByteArray &artifact, const QString &build = QStringLiteral("200")) const
    {
        // What gets signed is a statement made of the build, the length and the SHA-256, not the
        // artifact itself. A signature made for build 50 therefore does not fit the same bytes
        // announced as build 200, which is the "older" row below.
        return key.sign(UpdateSignature::statement(
            build, artifact.size(), QCryptographicHash::hash(artifact, QCryptographicHash::Sha256)));
    }

    QString artifactURL() const { return server.baseURL().toString() + QStringLiteral("/Halvery-2.0.AppImage"); }
    // Serves the feed with one item (build 200, "2.0") and the artifact.
    void serve(const QByteArray &artifact, const QByteArray &signature, std::optional<qint64> length = std::nullopt)
    {
        // Two decoys surround the right item: build 150 is newer than the running 100 but not the
        // newest, and build 900 is the newest but for macOS. `length` overrides only the announced
        // size of build 200, so a caller can announce a length that differs from the bytes served.
        server.reply("GET", QStringLiteral("/appcast.xml"),
            CannedReply::json(feed(
                { feedItem(QStringLiteral("150"), QStringLiteral("1.5"), artifactURL(), artifact.size(), signature),
                    feedItem(QStringLiteral("200"), QStringLiteral("2.0"), artifactURL(),
                        length.value_or(artifact.size()), signature),
                    feedItem(QStringLiteral("900"), QStringLiteral("9.0"), artifactURL(), artifact.size(), signature,
                        QStringLiteral("macos")) })));
        server.reply("GET", QStringLiteral("/Halvery-2.0.AppImage"), CannedReply::json(artifact));
    }

    // Builds an updater at version 1.0 (100) and starts it. Without an argument it gets the
    // fixture's own key; an empty string is still a value, so make(QString()) configures an empty
    // key and does not fall back to the fixture's.
    std::unique_ptr<AppUpdater> make(std::optional<QString> publicKey = std::nullopt)
    {
        AppUpdater::Config c;
        c.appImagePath = AppImageInstaller::runningAppImage(appImage);
        c.publicKey = publicKey.value_or(key.publicBase64());
        c.defaultFeedURL = QUrl(server.baseURL().toString() + QStringLiteral("/appcast.xml"));
        c.shortVersion = QStringLiteral("1.0");
        c.build = QStringLiteral("100");
        c.defaults = &defaults;
        c.clock = &clock;
        // Reads `health` when the updater asks, not when make() runs, so a test may still change
        // it in between.
        c.health = [this]() -> QCoro::Task<std::optional<EmbeddedServerHealth>> {
            co_return std::optional<EmbeddedServerHealth>(health);
        };
        // The answer goes back through a callback, not a return value, so it can come at once or
        // much later. With holdsAnswer the callback is kept in `held` and the install stays
        // pending until the test calls it.
        c.confirm = [this](const UpdateInstallPrompt &prompt, const std::function<void(bool)> &answerWith) {
            prompts.append(prompt);
            if (holdsAnswer)
                held = answerWith;
            else
                answerWith(answer);
        };
        // Goes through the member at each call, so a `relaunch` replaced after make() takes effect
        // too.
        c.relaunch = [this](const QString &path) { return relaunch(path); };
        c.quit = [this] { ++quits; };
        // Has to come before start(), or a scheduled check could add requests that the test did
        // not ask for. It also overwrites whatever a test stored under this key, which is why
        // checksDailyWhenAutomatic puts together its own Config.
        defaults.setValue(AppUpdater::kAutomaticChecksKey, false);
        auto updater = std::make_unique<AppUpdater>(std::move(c));
        updater->start();
        return updater;
    }

    QByteArray installed() const
    {
        QFile file(appImage);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

// Every slot makes its own server, directory and clock, so no test depends on another or on their
// order. A slot ending in _data supplies the rows for the slot of the same name. Timeouts run on
// the VirtualClock, while sockets, threads and child processes need real time, hence the spinUntil
// calls.
class AppUpdaterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aValidUpdateReplacesTheAppImageAndStartsIt()
    {
        UpdaterFixture f;
        f.serve(f.newBytes, f.signature(f.newBytes));
        // The real relaunch of the stub, detached.
        SystemProcessRunner runner;
        // The updater calls this during installUpdate(), and it refers to `runner` and the fixture
        // by reference; both are declared before the updater and so outlive it.
        f.relaunch = [&runner, &f](const QString &path) {
            f.relaunched.append(path);
            QString error;
            return runner.startDetached(path, {}, &error);
        };
        auto updater = f.make();
        QVERIFY(updater->isRunning());
        QCOMPARE(updater->menuTitle(), QStringLiteral("Check for Updates…"));
        QCOMPARE(updater->statusText(), QStringLiteral("Not checked yet."));
        QCOMPARE(updater->currentVersion(), QStringLiteral("1.0 (100)"));

        await(updater->checkForUpdates());
        // The newest Linux build above ours; the newer macOS one is not for us.
        QCOMPARE(updater->availableVersion(), std::optional<QString>("2.0"));
        QCOMPARE(updater->menuTitle(), QStringLiteral("Update to 2.0…"));
        QCOMPARE(updater->statusText(), QStringLiteral("Version 2.0 is available."));
        QCOMPARE(updater->lastCheckDate(), std::optional<double>(f.clock.nowMs()));
        QCOMPARE(f.installed(), f.oldBytes); // checks only announce

        await(updater->installUpdate());
        QVERIFY2(!updater->lastError(), qPrintable(updater->lastError().value_or(QString())));
        QCOMPARE(f.installed(), f.newBytes);
        QVERIFY(QFileInfo(f.appImage).isExecutable());
        QCOMPARE(f.relaunched, QStringList { f.appImage });
        QCOMPARE(f.quits, 1);
        QVERIFY(f.prompts.isEmpty()); // no live session: no question
        QVERIFY(!f.defaults.contains(AppUpdater::kConfirmedBuildKey));
        // The detached script runs in its own time, so its marker can appear after installUpdate()
        // has returned. Waiting here also keeps the temporary directory in place until the script
        // has written to it.
        spinUntil([&] { return QFile::exists(f.dir.filePath(QStringLiteral("marker"))); });
    }

    void refusedArtifactsInstallNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("tampered") << "tampered";
        QTest::newRow("another key") << "another key";
        QTest::newRow("wrong length") << "wrong length";
        QTest::newRow("redirect to plain http") << "redirect";
        QTest::newRow("older build announced as newer") << "older";
        QTest::newRow("signature of the bytes alone") << "bytes alone";
        QTest::newRow("body cut after 200 OK") << "cut";
    }

    // In each row the check itself succeeds and offers 2.0, since the feed is readable and only
    // the artifact or its signature is wrong. The refusal must then come from the install, before
    // any question, replacement, relaunch or quit.
    void refusedArtifactsInstallNothing()
    {
        QFETCH(QString, how);
        UpdaterFixture f;
        QByteArray signature = f.signature(f.newBytes);
        std::optional<QString> key;
        if (how == QLatin1String("tampered")) {
            QByteArray tampered = f.newBytes;
            // The last byte is the newline, so this changes the closing quote before it. The
            // length stays what the feed announces, which leaves only the content to give the
            // change away.
            tampered[tampered.size() - 2] = 'X';
            f.serve(tampered, signature);
        } else if (how == QLatin1String("another key")) {
            f.serve(f.newBytes, signature);
            // The feed stays signed with the fixture's key while the updater is configured with
            // the public half of another pair. The temporary pair may go at once, as only its
            // base64 text is needed.
            key = TestKey().publicBase64();
        } else if (how == QLatin1String("wrong length")) {
            f.serve(f.newBytes, signature, f.newBytes.size() - 1);
        } else if (how == QLatin1String("older")) {
            // A genuinely signed build 50, announced as build 200.
            f.serve(f.newBytes, f.signature(f.newBytes, QStringLiteral("50")));
        } else if (how == QLatin1String("bytes alone")) {
            // A genuine signature by the right key, but over the raw artifact instead of the
            // statement, so it says nothing about the build or the length.
            f.serve(f.newBytes, f.key.sign(f.newBytes));
        } else if (how == QLatin1String("cut")) {
            f.serve(f.newBytes, signature);
            f.server.reply("GET", QStringLiteral("/Halvery-2.0.AppImage"), CannedReply::cut(f.newBytes, 10));
        } else {
            f.serve(f.newBytes, signature);
            // The artifact moves to a plain-http address on another host.
            f.server.reply("GET", QStringLiteral("/Halvery-2.0.AppImage"),
                CannedReply::redirect("http://updates.example.com/Halvery-2.0.AppImage"));
        }
        auto updater = f.make(key);
        await(updater->checkForUpdates());
        QCOMPARE(updater->availableVersion(), std::optional<QString>("2.0"));
        await(updater->installUpdate());
        QVERIFY(updater->lastError());
        QCOMPARE(f.installed(), f.oldBytes);
        QVERIFY(f.relaunched.isEmpty());
        QVERIFY(f.prompts.isEmpty());
        QCOMPARE(f.quits, 0);
        // A failed install must bring the phase back to idle, or the updater would look busy after
        // the error.
        QCOMPARE(updater->phase(), AppUpdater::Phase::idle);
        // Nothing else was written beside it.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "Halvery.AppImage" });
    }

    // A reply cut short after "200 OK" is a failure, for the feed as for an
    // artifact; a whole one is the body.
    void shortBodiesFail()
    {
        LoopbackHttpServer server;
        VirtualClock clock;
        const QByteArray body = feed({});
        server.reply("GET", QStringLiteral("/whole.xml"), CannedReply::json(body));
        server.reply("GET", QStringLiteral("/cut.xml"), CannedReply::cut(body, body.size() / 2));
        const auto url
            = [&server](const char *path) { return QUrl(server.baseURL().toString() + QLatin1String(path)); };
        QCOMPARE(await(UpdateFetch::get(url("/whole.xml"), 1 << 20, 60'000, clock)), body);
        // The same bytes with the same status as the whole reply, only fewer of them, so a success
        // status alone must not count as success. The limit of 1 MiB is far above the body and
        // plays no part here.
        QVERIFY(thrown<UpdateError>([&] { await(UpdateFetch::get(url("/cut.xml"), 1 << 20, 60'000, clock)); }));
        QTemporaryDir dir;
        const QString beside = dir.filePath(QStringLiteral("Halvery.AppImage"));
        QVERIFY(thrown<UpdateError>(
            [&] { await(UpdateFetch::download(url("/cut.xml"), beside, 1 << 20, 60'000, clock)); }));
        QVERIFY(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden));
        const auto whole = await(UpdateFetch::download(url("/whole.xml"), beside, 1 << 20, 60'000, clock));
        QCOMPARE(whole->size, body.size());
        QCOMPARE(whole->sha256, QCryptographicHash::hash(body, QCryptographicHash::Sha256));
        // The download lies in the AppImage's own directory and so on the same file system, which
        // is what a rename over the AppImage would need.
        QCOMPARE(QFileInfo(whole->path()).absolutePath(), QFileInfo(beside).absolutePath());
        const QRegularExpression downloadName(
            QStringLiteral("^\\.Halvery\\.AppImage\\.halvery-update-[A-Za-z0-9]{6}$"));
        QVERIFY(QFileInfo(whole->path()).fileName().contains(downloadName));
        // In Qt's permission flags the lowest hex digit is "other" and the next one "group", so
        // 0x0077 masks read, write and execute for both. An empty result means that only the owner
        // has access to the unfinished file.
        QCOMPARE(QFileInfo(whole->path()).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // An artifact reaches the disk off the GUI thread: its parts are written
    // and flushed elsewhere while the GUI thread turns its loop, and the file
    // holds the whole body, in order, once the download has finished.
    void aDownloadIsWrittenOffTheGuiThread()
    {
        LoopbackHttpServer server;
        VirtualClock clock;
        QByteArray body;
        // Numbered records of 16 bytes, "...............0" and so on, 196608 of them for 3 MiB. As
        // each is different, a part that is lost, repeated or out of order shows in the comparison
        // at the end; a body of one repeated letter would hide a swap.
        for (int part = 0; body.size() < 3 * 1024 * 1024; ++part)
            body += QByteArray::number(part).rightJustified(16, '.');
        server.reply("GET", QStringLiteral("/Halvery-2.0.AppImage"), CannedReply::json(body));
        QTemporaryDir dir;
        // Has to run before the download, on the thread that must stay free of disk work. The
        // limit passed below is exactly the body's size, so a body that just reaches its limit
        // must still be accepted.
        FlushWatch::start();
        const auto download
            = await(UpdateFetch::download(QUrl(server.baseURL().toString() + QStringLiteral("/Halvery-2.0.AppImage")),
                dir.filePath(QStringLiteral("Halvery.AppImage")), body.size(), 60'000, clock));
        QCOMPARE(FlushWatch::onWatchedThread(), 0);
        QCOMPARE(FlushWatch::writesOnWatchedThread(), 0);
        // The zeros above would also hold if the watch had seen nothing at all; these two lines
        // show that it did see the flush and the writes, on another thread.
        QVERIFY(FlushWatch::elsewhere() >= 1);
        QVERIFY(FlushWatch::writesElsewhere() >= 1);
        QCOMPARE(download->size, body.size());
        QFile file(download->path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
    }

    // A server that stops sending fails the download a minute after the
    // last bytes it sent, not at the end of the whole time limit, and
    // nothing is kept.
    void aDownloadThatStopsSendingFailsAfterAMinute()
    {
        LoopbackHttpServer server;
        VirtualClock clock;
        server.reply("GET", QStringLiteral("/Halvery-2.0.AppImage"), CannedReply::stalled(QByteArray(4096, 'u'), 1000));
        QTemporaryDir dir;
        const QString beside = dir.filePath(QStringLiteral("Halvery.AppImage"));
        // The whole time limit is ten times the stall limit, so a failure soon after one stall
        // period can only come from the stall rule. start() leaves the task running, which lets
        // the test move the clock while the download waits.
        const auto download
            = start(UpdateFetch::download(QUrl(server.baseURL().toString() + QStringLiteral("/Halvery-2.0.AppImage")),
                beside, 1 << 20, 10 * UpdateFetch::kStallMs, clock));
        // The clock may move only once the request has reached the server; otherwise the virtual
        // minute could pass while the connection is still being made.
        spinUntil([&] { return server.count(QStringLiteral("/Halvery-2.0.AppImage")) == 1; });
        clock.advance(UpdateFetch::kStallMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(!download->done);
        // Time goes on, a second a turn, until the download gives up.
        spinUntil([&] {
            clock.advance(1000);
            return download->done;
        });
        // result() throws what the task ended with, and thrown() catches it, so the message can be
        // compared.
        const std::optional<UpdateError> error = thrown<UpdateError>([&] { result(download); });
        QVERIFY(error);
        QCOMPARE(
            QString::fromUtf8(error->what()), QStringLiteral("The update server stopped sending; nothing was kept."));
        QVERIFY(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden));
    }

    // A server that drips its body, a byte every 50 seconds, fails the
    // download as a silent one does, within two minutes instead of at the end
    // of the half hour an artifact may take; one that sends a steady trickle
    // above the floor goes on to the end.
    void aDownloadSlowerThanTheFloorFails_data()
    {
        QTest::addColumn<qint64>("drip");
        QTest::addColumn<bool>("fails");
        QTest::newRow("a byte every 50 s") << qint64(1) << true;
        QTest::newRow("the floor every 50 s") << UpdateFetch::kFloorBytes << false;
    }
    void aDownloadSlowerThanTheFloorFails()
    {
        QFETCH(qint64, drip);
        QFETCH(bool, fails);
        constexpr int kSteps = 4;
        // One byte goes out with the reply and four drips of kFloorBytes follow, so in the passing
        // row the body ends exactly with the last step. In the failing row only five bytes have
        // been sent by then.
        const QByteArray body(1 + kSteps * UpdateFetch::kFloorBytes, 'u');
        LoopbackHttpServer server;
        VirtualClock clock;
        server.reply("GET", QStringLiteral("/Halvery-2.0.AppImage"), CannedReply::stalled(body, 1));
        QTemporaryDir dir;
        const auto download
            = start(UpdateFetch::download(QUrl(server.baseURL().toString() + QStringLiteral("/Halvery-2.0.AppImage")),
                dir.filePath(QStringLiteral("Halvery.AppImage")), body.size(), 30 * UpdateFetch::kStallMs, clock));
        spinUntil([&] { return server.count(QStringLiteral("/Halvery-2.0.AppImage")) == 1; });
        qsizetype sent = 1;
        for (int step = 0; step < kSteps && !download->done; ++step) {
            server.sendOnStalled(body.mid(sent, drip));
            sent += drip;
            QTest::qWait(100); // the bytes land (real time, for I/O only)
            // Each pause is 50 seconds, less than the minute of silence that fails a download, so
            // a rule on silence alone would not stop the slow row. Four steps make 200 seconds of
            // virtual time, well within the whole limit of 30 stall periods, so the failure has to
            // come from the amount received.
            clock.advance(50'000);
        }
        if (fails) {
            QVERIFY(download->done);
            const std::optional<UpdateError> error = thrown<UpdateError>([&] { result(download); });
            QVERIFY(error);
            QCOMPARE(QString::fromUtf8(error->what()),
                QStringLiteral("The update server stopped sending; nothing was kept."));
            QVERIFY(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden));
        } else {
            // Confirms that the loop ran all its steps, 1 + 4 * kFloorBytes bytes, and was not cut
            // short by a download that ended early.
            QCOMPARE(sent, body.size());
            QCOMPARE(result(download)->size, body.size());
        }
    }

    // A redirect loop ends at the redirect limit and says so.
    void aRedirectLoopSaysSo()
    {
        LoopbackHttpServer server;
        VirtualClock clock;
        const QUrl url(server.baseURL().toString() + QStringLiteral("/appcast.xml"));
        // The address redirects to itself, so following it can never reach a body; the error has
        // to come from counting the redirects.
        server.reply("GET", QStringLiteral("/appcast.xml"), CannedReply::redirect(url.toString().toUtf8()));
        const std::optional<UpdateError> error
            = thrown<UpdateError>([&] { await(UpdateFetch::get(url, 1 << 20, 60'000, clock)); });
        QVERIFY(error);
        QCOMPARE(QString::fromUtf8(error->what()), QStringLiteral("The update server redirected in a loop."));
    }

    // A feed that does not end is refused past its limit, and the server is
    // held back meanwhile: what it got out stays near the limit (and the
    // socket buffers), not what the network could carry in that time.
    void aFeedPastItsLimitCostsLittle()
    {
        EndlessFeedServer server;
        VirtualClock clock;
        const std::optional<UpdateError> error
            = thrown<UpdateError>([&] { await(UpdateFetch::get(server.url(), 1 << 20, 60'000, clock)); });
        QVERIFY(error);
        QCOMPARE(QString::fromUtf8(error->what()), QStringLiteral("The update server sent more than expected."));
        // The client's close makes the server's next send fail, which ends its loop. Only then is
        // sent() final and worth comparing.
        spinUntil([&] { return server.isFinished(); });
        // The feed's limit is 1 MiB and the bound 24 MiB; the room between them is for socket
        // buffers, whose size is up to the system. A client that read on without a limit would let
        // the server go towards 1 GiB.
        QVERIFY2(server.sent() < qint64(24) << 20, qPrintable(QString::number(server.sent())));
    }

    // A disk slower than the network holds the server back: while the
    // writer waits, the download takes no more than what waits for it (and
    // the socket buffers), not what the network could carry meanwhile; once
    // the writer goes on, so does the download (here to its limit).
    void aDownloadWaitsForTheDisk()
    {
        EndlessFeedServer server;
        VirtualClock clock;
        QTemporaryDir dir;
        // Taken before the download starts, so that the writer waits from the first part on. It
        // sits in a unique_ptr because the test has to release it halfway, not at the end of the
        // scope.
        auto hold = std::make_unique<DiskWriter::Hold>();
        // The limit of 64 MiB lies well above the bound of 24 MiB checked below, so when the
        // server stands still early, it is because of the waiting writer and not because the limit
        // was reached.
        const auto download = start(UpdateFetch::download(
            server.url(), dir.filePath(QStringLiteral("Halvery.AppImage")), qint64(64) << 20, 60'000, clock));
        // Until the server has begun, then got nothing out for 25 turns of
        // 20 ms (or more than the bound).
        spinUntil([&] { return server.sent() > 0 || download->done; });
        qint64 seen = -1;
        for (int still = 0; still < 25 && !download->done && server.sent() < qint64(24) << 20;) {
            QTest::qWait(20);
            // Counts readings in a row with no progress, and any progress starts the count again.
            // `seen` begins at -1, which sent() cannot equal, so the first reading does not count;
            // 25 equal ones make half a second of real time.
            still = server.sent() == seen ? still + 1 : 0;
            seen = server.sent();
        }
        // The download must be waiting, not failed. The virtual clock has not moved in this test,
        // so neither the stall rule nor the time limit can have ended it.
        QVERIFY(!download->done);
        QVERIFY2(server.sent() < qint64(24) << 20, qPrintable(QString::number(server.sent())));
        hold.reset();
        const std::optional<UpdateError> error = thrown<UpdateError>([&] { result(download); });
        QVERIFY(error);
        QCOMPARE(QString::fromUtf8(error->what()), QStringLiteral("The update server sent more than expected."));
        // 64 MiB is 1024 chunks of 64 KiB. To pass the limit the client needs at least one byte of
        // chunk 1025, and the server starts on that one only after it has counted the first 1024,
        // so the bound holds exactly. It shows that the download did go on after the hold.
        QVERIFY(server.sent() >= qint64(64) << 20);
        QVERIFY(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden));
    }

    // A download that a killed app left beside the AppImage goes at the
    // next check; other files stay, a user's own files of mode 0600 named
    // like the AppImage and six letters or digits among them.
    void aLeftDownloadGoesAtTheNextCheck()
    {
        UpdaterFixture f;
        // An empty feed lets the check succeed without offering an update, so what changes in the
        // directory comes from the clean-up and not from an install.
        f.server.reply("GET", QStringLiteral("/appcast.xml"), CannedReply::json(feed({})));
        // QVERIFY returns only from this lambda when it fails; the failure is still recorded
        // against the test.
        const auto write = [&f](const QString &name, QFileDevice::Permissions permissions) {
            QFile file(f.dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("partial");
            file.close();
            QVERIFY(file.setPermissions(permissions));
        };
        const QFileDevice::Permissions download = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // The only file here that fits in all respects: the AppImage's name after a dot, the
        // update suffix with six letters or digits, and mode 0600. Each of the others misses in
        // one way or more: the next is readable by others, "kept" has four characters, and the
        // last belongs to another AppImage.
        write(QStringLiteral(".Halvery.AppImage.halvery-update-a1B2c3"), download);
        write(QStringLiteral(".Halvery.AppImage.halvery-update-q1w2e3"), download | QFileDevice::ReadOther);
        write(QStringLiteral(".Halvery.AppImage.halvery-update-kept"), download);
        write(QStringLiteral("Halvery.AppImage.a1B2c3"), download);
        write(QStringLiteral("Halvery.AppImage.backup"), download);
        write(QStringLiteral("Halvery.AppImage.kept"), download);
        write(QStringLiteral(".Other.AppImage.halvery-update-x1y2z3"), download);
        auto updater = f.make();
        await(updater->checkForUpdates());
        QVERIFY2(!updater->lastError(), qPrintable(updater->lastError().value_or(QString())));
        // Without QDir::Hidden the names with a leading dot would be left out of the list, and
        // with them the very files this test is about. Sorting makes the comparison independent of
        // the directory's order.
        QStringList left = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left,
            QStringList({ ".Halvery.AppImage.halvery-update-kept", ".Halvery.AppImage.halvery-update-q1w2e3",
                ".Other.AppImage.halvery-update-x1y2z3", "Halvery.AppImage", "Halvery.AppImage.a1B2c3",
                "Halvery.AppImage.backup", "Halvery.AppImage.kept" }));
    }

    void insecureFeedsAreRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("override");
        QTest::newRow("http on another host") << "http://updates.example.com/appcast.xml";
        QTest::newRow("padded") << "  http://updates.example.com/appcast.xml \n";
    }

    void insecureFeedsAreRefusedBeforeAnyRequest()
    {
        QFETCH(QString, override);
        UpdaterFixture f;
        f.serve(f.newBytes, f.signature(f.newBytes));
        f.defaults.setValue(AppUpdater::kFeedURLKey, override);
        auto updater = f.make();
        // The address is trimmed but still reported as the feed: a plain http address on another
        // host is a well-formed override, and it is the check that refuses it.
        QCOMPARE(updater->feedURL(), QUrl(override.trimmed()));
        await(updater->checkForUpdates());
        QVERIFY(updater->lastError());
        QVERIFY(!updater->availableVersion());
        QCOMPARE(updater->statusText(), QStringLiteral("Not checked yet."));
        // This server is the default feed, so an empty list also shows that a refused override
        // does not quietly lead to the default being asked instead.
        QVERIFY(f.server.requests().isEmpty());

        // An invalid override falls back to the default feed.
        f.defaults.setValue(AppUpdater::kFeedURLKey, QStringLiteral("ftp://updates.example.com/appcast.xml"));
        // Unlike the http address above, ftp is not taken as a feed address at all, so the default
        // applies. Each make() builds a new updater over the same stored defaults.
        QCOMPARE(f.make()->feedURL().path(), QStringLiteral("/appcast.xml"));
        QCOMPARE(f.make()->feedURL().host(), QStringLiteral("127.0.0.1"));
    }

    void asksBeforeEndingLiveSessions_data()
    {
        QTest::addColumn<std::optional<qint64>>("live");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message"); // empty: no question
        QTest::addColumn<bool>("installs");
        // The rows separate a known zero, which installs without a question, from no answer, which
        // asks as if sessions were running. The texts for one and two also cover singular and
        // plural.
        QTest::newRow("none") << std::optional<qint64>(0) << true << QString() << true;
        QTest::newRow("one") << std::optional<qint64>(1) << true
                             << "1 session is running. Installing the update restarts the server, which ends it."
                             << true;
        QTest::newRow("two") << std::optional<qint64>(2) << true
                             << "2 sessions are running. Installing the update restarts the server, which ends them."
                             << true;
        QTest::newRow("no answer") << std::optional<qint64>() << true
                                   << "Halvery could not ask the server whether sessions are running. Installing the "
                                      "update restarts the server, which ends them."
                                   << true;
        QTest::newRow("later") << std::optional<qint64>(2) << false
                               << "2 sessions are running. Installing the update restarts the server, which ends them."
                               << false;
    }

    void asksBeforeEndingLiveSessions()
    {
        QFETCH(std::optional<qint64>, live);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(bool, installs);
        UpdaterFixture f;
        f.serve(f.newBytes, f.signature(f.newBytes));
        f.health = live ? std::make_optional(EmbeddedServerHealth { *live, std::nullopt }) : std::nullopt;
        f.answer = answer;
        auto updater = f.make();
        await(updater->checkForUpdates());
        await(updater->installUpdate());
        if (message.isEmpty()) {
            QVERIFY(f.prompts.isEmpty());
        } else {
            QCOMPARE(f.prompts.size(), 1);
            QCOMPARE(f.prompts[0].title, QStringLiteral("Install the update now?"));
            QCOMPARE(f.prompts[0].message, message);
        }
        QCOMPARE(f.installed(), installs ? f.newBytes : f.oldBytes);
        QCOMPARE(f.relaunched.size(), installs ? 1 : 0);
        // Only an answered question records the build it agreed to.
        QCOMPARE(f.defaults.contains(AppUpdater::kConfirmedBuildKey), !message.isEmpty() && answer);
        // The stored value is the build, "200", not the version shown to the user, "2.0".
        if (!message.isEmpty() && answer)
            QCOMPARE(f.defaults.string(AppUpdater::kConfirmedBuildKey), QStringLiteral("200"));
        if (!installs) {
            // "Later" keeps the update on offer.
            QCOMPARE(updater->menuTitle(), QStringLiteral("Update to 2.0…"));
            QVERIFY(updater->canCheckForUpdates());
        }
    }

    // The question holds nothing open: the install goes on at its answer,
    // and an answer that comes after the updater went changes nothing.
    void installsAtALaterAnswer()
    {
        // The same steps twice, once with the updater alive when the answer comes and once after
        // it has been destroyed. The callback in `held` belongs to the fixture and so outlives the
        // updater.
        for (const bool updaterStays : { true, false }) {
            UpdaterFixture f;
            f.serve(f.newBytes, f.signature(f.newBytes));
            f.health = EmbeddedServerHealth { 2, std::nullopt };
            f.holdsAnswer = true;
            auto updater = f.make();
            await(updater->checkForUpdates());
            // This returns although nobody has answered yet: the task ends with the question open,
            // and the rest of the install hangs on the callback alone.
            await(updater->installUpdate());
            QCOMPARE(f.prompts.size(), 1);
            QVERIFY(f.held);
            QVERIFY(!updater->canCheckForUpdates()); // one install at a time
            QCOMPARE(f.installed(), f.oldBytes);
            if (!updaterStays)
                updater.reset();
            f.held(true);
            // Checked right after the answer with no event loop in between, so a yes has to finish
            // the replacement and the relaunch before the callback returns.
            QCOMPARE(f.installed(), updaterStays ? f.newBytes : f.oldBytes);
            QCOMPARE(f.relaunched.size(), updaterStays ? 1 : 0);
            QCOMPARE(f.defaults.contains(AppUpdater::kConfirmedBuildKey), updaterStays);
        }
    }

    void checksDailyWhenAutomatic()
    {
        UpdaterFixture f;
        f.server.reply("GET", QStringLiteral("/appcast.xml"), CannedReply::json(feed({})));
        f.defaults.setValue(AppUpdater::kAutomaticChecksKey, true);
        // Leaves out `health`, `confirm`, `relaunch` and `quit`, as the empty feed never leads to
        // an install here.
        AppUpdater::Config c;
        c.appImagePath = f.appImage;
        c.publicKey = f.key.publicBase64();
        c.defaultFeedURL = QUrl(f.server.baseURL().toString() + QStringLiteral("/appcast.xml"));
        c.build = QStringLiteral("100");
        c.defaults = &f.defaults;
        c.clock = &f.clock;
        AppUpdater updater(std::move(c));
        updater.start();
        updater.start(); // once
        // Runs what is due now without moving the time: the first check comes at the start, not a
        // day later. The count of 1 below also shows that the second start() added no check of its
        // own.
        f.clock.runDue();
        spinUntil([&] { return updater.lastCheckDate().has_value(); });
        QCOMPARE(f.server.count(QStringLiteral("/appcast.xml")), 1);
        QVERIFY(!updater.availableVersion());
        QVERIFY(updater.statusText().startsWith(QStringLiteral("Last checked ")));
        // One millisecond short of the interval there must be no second request, and the next
        // millisecond brings it. That works because the virtual clock stands still while the first
        // reply comes in.
        f.clock.advance(AppUpdater::kCheckIntervalMs - 1);
        QCOMPARE(f.server.count(QStringLiteral("/appcast.xml")), 1);
        f.clock.advance(1);
        spinUntil([&] { return f.server.count(QStringLiteral("/appcast.xml")) == 2; });
        updater.setAutomaticallyChecksForUpdates(false);
        // Three intervals would have brought more requests; the count stays at 2, so switching the
        // setting off also stops a check that was already scheduled.
        f.clock.advance(3 * AppUpdater::kCheckIntervalMs);
        QCOMPARE(f.server.count(QStringLiteral("/appcast.xml")), 2);
    }

    void runsOnlyInAConfiguredAppImage()
    {
        UpdaterFixture f;
        QCOMPARE(AppImageInstaller::runningAppImage(QString()), QString());
        QCOMPARE(AppImageInstaller::runningAppImage(f.dir.filePath("missing.AppImage")), QString());
        QCOMPARE(AppImageInstaller::runningAppImage(QStringLiteral("relative.AppImage")), QString());
        QCOMPARE(AppImageInstaller::runningAppImage(f.appImage), f.appImage);
        if (::geteuid() != 0) { // root may write any file
            // An AppImage that this user cannot write could not be replaced, so it counts as no
            // AppImage at all. The write permission has to come back afterwards, because make()
            // below puts the same path through the same test.
            QFile::setPermissions(f.appImage, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            QCOMPARE(AppImageInstaller::runningAppImage(f.appImage), QString());
            QFile::setPermissions(f.appImage, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }

        AppUpdater::Config none;
        none.publicKey = f.key.publicBase64();
        AppUpdater packaged(none); // no $APPIMAGE
        packaged.start();
        QVERIFY(!packaged.isRunning());
        QVERIFY(!packaged.canCheckForUpdates());
        QVERIFY(!f.make(QString())->isRunning()); // no key configured
        QVERIFY(!f.make(QStringLiteral("not a key"))->isRunning());
        // The counterpart to the refusals above: the same fixture with a proper key does run, so
        // it was the key that stopped the other two.
        QVERIFY(f.make()->isRunning());
    }

    void relaunchWaitsForThisProcess()
    {
        // Only builds the command and starts nothing, so the path need not exist. It holds both
        // kinds of quote and a space, which would break a script that had it pasted in; as a
        // separate argument it needs no escaping.
        const QStringList command
            = AppImageInstaller::relaunchCommand(QStringLiteral("/tmp/it's \"odd\".AppImage"), 42);
        QCOMPARE(command.first(), QStringLiteral("/bin/sh"));
        // The path and the process id are arguments, never part of the script.
        QVERIFY(!command[2].contains(QStringLiteral("odd")));
        QCOMPARE(command[3], QStringLiteral("/tmp/it's \"odd\".AppImage"));
        QCOMPARE(command[4], QStringLiteral("42"));
    }

    void statusLines_data()
    {
        QTest::addColumn<std::optional<QString>>("available");
        QTest::addColumn<std::optional<double>>("lastCheck");
        QTest::addColumn<QString>("expected");
        QTest::newRow("never") << std::optional<QString>() << std::optional<double>() << "Not checked yet.";
        QTest::newRow("available") << std::optional<QString>("2.1") << std::optional<double>(1000.0)
                                   << "Version 2.1 is available.";
        // An available version takes precedence over the date of the last check, so the line is
        // the same with and without one.
        QTest::newRow("available, never checked")
            << std::optional<QString>("2.1") << std::optional<double>() << "Version 2.1 is available.";
    }

    void statusLines()
    {
        QFETCH(std::optional<QString>, available);
        QFETCH(std::optional<double>, lastCheck);
        QTEST(UpdateStatusText::text(available, lastCheck, 1'000'000.0), "expected");
        // The times are milliseconds: a check at 1000 seen from 301000 is five minutes old. Only
        // the beginning is compared, which leaves the wording of the age open.
        QVERIFY(UpdateStatusText::text(std::nullopt, 1000.0, 1000.0 + 5 * 60'000).startsWith("Last checked "));
    }

    void feedRules()
    {
        QCOMPARE(UpdateFeed::httpURL(QStringLiteral("  https://x.example/feed.xml \n")),
            std::optional<QUrl>(QUrl(QStringLiteral("https://x.example/feed.xml"))));
        QVERIFY(!UpdateFeed::httpURL(QStringLiteral("ftp://x.example/feed.xml")));
        QVERIFY(!UpdateFeed::httpURL(QStringLiteral("no host")));
        QVERIFY(UpdateFeed::isAllowed(QUrl(QStringLiteral("https://x.example/a"))));
        QVERIFY(UpdateFeed::isAllowed(QUrl(QStringLiteral("http://127.0.0.1:8000/a"))));
        QVERIFY(UpdateFeed::isAllowed(QUrl(QStringLiteral("http://[::1]:8000/a"))));
        QVERIFY(UpdateFeed::isAllowed(QUrl(QStringLiteral("http://localhost/a"))));
        QVERIFY(!UpdateFeed::isAllowed(QUrl(QStringLiteral("http://x.example/a"))));
        // The name merely begins like the loopback address and belongs to another host, so the
        // whole host has to be compared, not a prefix.
        QVERIFY(!UpdateFeed::isAllowed(QUrl(QStringLiteral("http://127.0.0.1.example.com/a"))));
        QVERIFY(!UpdateFeed::isAllowed(QUrl(QStringLiteral("file:///tmp/a"))));
        // The parts are compared as numbers, 10 against 9; as text, "1.10" would sort before
        // "1.9". Further down, a missing part counts as zero, so "1.0" equals "1", and a beta
        // suffix ranks below the plain version.
        QVERIFY(UpdateVersion::compare(QStringLiteral("1.10"), QStringLiteral("1.9")) > 0);
        QVERIFY(UpdateVersion::compare(QStringLiteral("200"), QStringLiteral("100")) > 0);
        QCOMPARE(UpdateVersion::compare(QStringLiteral("1.0"), QStringLiteral("1")), 0);
        QVERIFY(UpdateVersion::compare(QStringLiteral("1.0b1"), QStringLiteral("1.0")) < 0);
        QCOMPARE(UpdateVersion::current(QStringLiteral("2.3"), QString()), QStringLiteral("2.3 (?)"));
        // A document that is no feed is an error, while a feed without items is a valid answer
        // with nothing in it. Mixing them up would let a web page served in place of the feed pass
        // for "no update".
        QVERIFY_THROWS_EXCEPTION(AppcastError, Appcast::parse("<html></html>"));
        QVERIFY(Appcast::parse(feed({})).isEmpty());
        // The signature has the proper 64 bytes and the key is a real one, so a check of the sizes
        // alone would not be enough to refuse it.
        QVERIFY(!UpdateSignature::verify("x", QByteArray(64, 0), UpdateSignature::publicKey(TestKey().publicBase64())));
    }
};

HALVERY_TEST(AppUpdaterTest);
#include "tst_appupdater.moc"
