// The pairing model against a session server on loopback, with tokens in an
// in-memory secret store.

#include "net/ServerError.h"
#include "net/relay/RelayRoute.h"
#include "store/pairing/PairingModel.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

using ModelReply = TestSessionServer::Reply;

// Builds one entry of the "/api/devices" reply. With withLastSeen false the key is absent, not
// null, which devices() expects to read as an empty lastSeenAt.
QJsonObject device(const QString &id, bool withLastSeen = true)
{
    QJsonObject d { { "id", id }, { "name", QString(u"Phone " + id) }, { "platform", "iphone" },
        { "createdAt", 1000.0 }, { "isCurrent", false } };
    if (withLastSeen)
        d.insert("lastSeenAt", 2000.0);
    return d;
}

// One server, one secret store and one model for a test. Members are destroyed in reverse order,
// so the model goes before the store, server and clock it was built on; keep it declared last.
struct ModelFixture
{
    VirtualClock clock;
    TestSessionServer server;
    MemorySecretStore secrets;
    std::unique_ptr<PairingModel> model;

    ModelFixture()
    {
        // By default a failing QVERIFY would only return from the constructor and let the test run
        // on without a server, so an exception ends it here.
        if (!server.listen())
            throw std::runtime_error("server did not listen");
        model = make(server.baseUrl());
    }

    // Makes a further model on the same secrets and clock but for another server. The URL provider
    // keeps its own copy of the URL, so the model does not depend on the caller's variable.
    std::unique_ptr<PairingModel> make(QUrl url)
    {
        return std::make_unique<PairingModel>([url] { return url; }, KeychainTokenStore(secrets),
            PairingModel::defaultMakeAPI(secrets, clock), [] { return QStringLiteral("Workstation, Halvery"); });
    }

    // Reads through a new token store over the same secrets, so it shows what was really written
    // under the server's account and not what a model remembers.
    std::optional<QString> storedToken(const QUrl &url)
    {
        return await(KeychainTokenStore(secrets).read(DeviceToken::account(url)));
    }
    // Lets queued reports and background reads land.
    static void settle()
    {
        // One pass may run a handler that queues another event, hence several. This serves the
        // checks that nothing happened, which have no condition that spinUntil could wait for.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

// Each slot builds its own fixture, so no tokens or replies pass from one test to the next.
// DeviceTokenEvents::instance() is the exception: it is shared by the models in the process.
class PairingModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pairSendsTheCodesDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // The separators go and the six digits stay in order: "12 34-56" is sent as "123456".
        QTest::newRow("blank and hyphen") << "12 34-56"
                                          << "123456";
        // Only ASCII digits count; other numerals are dropped.
        QTest::newRow("other scripts' digits") << QString::fromUtf8("١٢٣ 4½") << QStringLiteral("4");
    }
    // Checks the request as the server received it: the typed code reduced to its digits, the
    // device name that the fixture's lambda returned, and the platform.
    void pairSendsTheCodesDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        ModelFixture f;
        f.server.setReply(
            "POST", "/api/pair", ModelReply::json(QJsonObject { { "token", "tok" }, { "deviceId", "d" } }));
        await(f.model->pair(typed));
        const QJsonObject body = QJsonDocument::fromJson(f.server.lastRequest().body).object();
        QCOMPARE(body.value("code").toString(), sent);
        QCOMPARE(body.value("name").toString(), QStringLiteral("Workstation, Halvery"));
        QCOMPARE(body.value("platform").toString(), QStringLiteral("linux"));
    }

    // A code without a single digit sends nothing.
    void pairWithoutDigitsSendsNothing()
    {
        ModelFixture f;
        // "½" has a numeric value but is no ASCII digit, so filtering leaves an empty code. The
        // exception has to come before any request, which the empty request list proves.
        QVERIFY(thrown<std::invalid_argument>([&] { await(f.model->pair(QStringLiteral("abc ½"))); }));
        QVERIFY(f.server.requests().isEmpty());
    }

    // Two models share one secret store but belong to different servers. The token is filed under
    // the account of the pairing server's URL, so the news of a change reaches both models while
    // only one becomes paired.
    void pairStoresTheTokenAndTellsEveryModel()
    {
        ModelFixture f;
        f.server.setReply(
            "POST", "/api/pair", ModelReply::json(QJsonObject { { "token", "tok" }, { "deviceId", "d" } }));
        auto other = f.make(QUrl("http://elsewhere.example:1"));
        // Raised by hand, so that finding it lowered below shows that pair() did it.
        f.model->setNeedsPairing(true);
        QSignalSpy paired(f.model.get(), &PairingModel::isPairedChanged);
        // Taken before pairing, because the check is on the difference: one stored token raises
        // the revision by exactly one.
        const qint64 otherRevision = other->tokenRevision();

        await(f.model->pair(QStringLiteral("123456")));
        QCOMPARE(f.storedToken(f.server.baseUrl()), QStringLiteral("tok"));
        QVERIFY(!f.model->needsPairing());
        QCOMPARE(other->tokenRevision(), otherRevision + 1);
        // isPaired follows from a read that may land after pair() has returned, so it is waited
        // for. needsPairing and the revisions above are checked without waiting and must be right
        // by then.
        spinUntil([&] { return f.model->isPaired(); });
        // One change, from false to true; repeated reads of the same token must not signal again.
        QCOMPARE(paired.size(), 1);
        // The other model was told as well, but no token lies under its own URL.
        QVERIFY(!other->isPaired());
    }

    // Runs three failures on one fixture: the server refuses, the token cannot be stored, and the
    // cleanup after that fails too. The raised needsPairing flag carries through, and after the
    // first two it must still be up.
    void failedPairChangesNothing()
    {
        ModelFixture f;
        f.server.setReply("POST", "/api/pair", ModelReply::error(403, "Wrong code"));
        // Watches the shared event object, so an announcement by any model would be counted. It
        // stays in place over the later steps, and the count must still be 0 after the storage
        // failure.
        QSignalSpy changes(&DeviceTokenEvents::instance(), &DeviceTokenEvents::didChange);
        f.model->setNeedsPairing(true);
        const auto error = thrown<ServerError>([&] { await(f.model->pair("1")); });
        QVERIFY(error);
        // The server's own error text is what the user gets to read.
        QCOMPARE(error->userFacingMessage(), QStringLiteral("Wrong code"));
        QCOMPARE(f.secrets.count(), 0);
        QCOMPARE(f.model->tokenRevision(), 0);
        QVERIFY(f.model->needsPairing());

        // A token that cannot be stored: the Keychain error, no announcement,
        // and the server forgets the device it granted (asked with its token).
        f.server.setReply(
            "POST", "/api/pair", ModelReply::json(QJsonObject { { "token", "tok" }, { "deviceId", "d 1" } }));
        // The blank in the id "d 1" has to arrive percent-encoded in the path, as "d%201".
        f.server.setReply("DELETE", "/api/devices/d%201", ModelReply::json(QJsonObject {}));
        // Drops the refused POST from the first step, so the count of 2 below covers just the new
        // POST and its DELETE.
        f.server.clearRequests();
        // The store refuses the write only after the server has granted the token, which leaves a
        // device on the server that nobody can use.
        f.secrets.failWrites = 3;
        QVERIFY(thrown<KeychainError>([&] { await(f.model->pair("1")); }));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(f.model->tokenRevision(), 0);
        QVERIFY(f.model->needsPairing());
        QCOMPARE(f.server.requests().size(), 2);
        QCOMPARE(f.server.requests()[1].method, QByteArray("DELETE"));
        // The token was never stored, so the removal has to use the one just received, while it is
        // still in memory.
        QCOMPARE(f.server.requests()[1].header("Authorization"), QByteArray("Bearer tok"));

        // The removal fails too: still the Keychain error.
        f.server.setReply("DELETE", "/api/devices/d%201", ModelReply::error(500, "down"));
        f.secrets.failWrites = 3;
        // Must be registered before the call that logs. Qt Test also fails the test if the message
        // never comes, so this proves the failed removal is logged. The pattern is anchored only
        // at the start, leaving the error text after it free.
        QTest::ignoreMessage(
            QtCriticalMsg, QRegularExpression("^Pairing: the server did not remove the unusable device"));
        QVERIFY(thrown<KeychainError>([&] { await(f.model->pair("1")); }));
        QCOMPARE(f.secrets.count(), 0);
    }

    // An entry that exists but holds an empty string must count as no pairing. Both tokens are
    // written past the model, so readIsPaired() has to look into the store again to see the second
    // one.
    void emptyTokenIsNotPaired()
    {
        ModelFixture f;
        await(KeychainTokenStore(f.secrets).write(QString(), DeviceToken::account(f.server.baseUrl())));
        QVERIFY(!await(f.model->readIsPaired()));
        await(KeychainTokenStore(f.secrets).write("t", DeviceToken::account(f.server.baseUrl())));
        QVERIFY(await(f.model->readIsPaired()));
        // readIsPaired() does not just return the answer, it also updates the property, which is
        // why no wait is needed here.
        QVERIFY(f.model->isPaired());
    }

    // Reports are static and carry only a URL; each model decides whether its own server is meant.
    // The steps build on one another, since the signal count at the end covers all of them.
    void authorizationReports()
    {
        ModelFixture f;
        const QUrl base = f.server.baseUrl();
        QSignalSpy needs(f.model.get(), &PairingModel::needsPairingChanged);

        // Accepted while not flagged: nothing to tell.
        PairingModel::reportAuthorization(true, base);
        ModelFixture::settle();
        // Counted after settle(), because reports are queued: a check straight after the call
        // would pass even if a signal were still to come.
        QCOMPARE(needs.size(), 0);

        // Another port is another server.
        QUrl otherPort = base;
        // Same scheme and host, so the port alone makes the difference.
        otherPort.setPort(base.port() + 1);
        PairingModel::reportAuthorization(false, otherPort);
        ModelFixture::settle();
        QVERIFY(!f.model->needsPairing());

        // The socket's URL names the same server; the report lands later.
        QUrl socket = base;
        // "ws" with the path "/ws" must match the "http" base URL: scheme and path are set aside
        // when the servers are compared, while the port above was not.
        socket.setScheme("ws");
        socket.setPath("/ws");
        PairingModel::reportAuthorization(false, socket);
        // Still false straight after the call. The flag changes once the event loop runs, not
        // inside reportAuthorization().
        QVERIFY(!f.model->needsPairing());
        ModelFixture::settle();
        QVERIFY(f.model->needsPairing());

        PairingModel::reportAuthorization(true, base);
        ModelFixture::settle();
        QVERIFY(!f.model->needsPairing());
        // One signal for raising the flag and one for lowering it. The accepted report at the
        // start and the one for the other port added none.
        QCOMPARE(needs.size(), 2);
    }

    // A 401 from the server's API flags the model through the client.
    void unauthorizedReplyFlagsTheModel()
    {
        ModelFixture f;
        // The server now demands a token while the secret store is empty, so the request is
        // refused.
        f.server.setToken("secret");
        QVERIFY(thrown<ServerError>([&] { (void)await(f.model->relayStatus()); }));
        // The exception reaches the caller first and the queued report afterwards, so the flag has
        // to be waited for.
        spinUntil([&] { return f.model->needsPairing(); });
    }

    // Loads the list, loads an equal one, then a broken one. The model replaces its list only with
    // a reply that decodes as a whole.
    void devices()
    {
        ModelFixture f;
        f.server.setReply("GET", "/api/devices", ModelReply::json(QJsonArray { device("a"), device("b", false) }));
        QSignalSpy changed(f.model.get(), &PairingModel::devicesChanged);
        await(f.model->reloadDevices());
        QCOMPARE(f.model->devices().size(), 2);
        QCOMPARE(f.model->devices()[0].lastSeenAt, 2000.0);
        // A device never seen comes out as nullopt and not as 0, which would be a real time.
        QCOMPARE(f.model->devices()[1].lastSeenAt, std::nullopt);
        await(f.model->reloadDevices());
        QCOMPARE(changed.size(), 1); // an equal list is stored silently

        // One device without "isCurrent" fails the whole list.
        QJsonObject broken = device("c");
        // "a" is still valid in this reply, yet it is not taken over alone: after the error the
        // model keeps the two devices from before.
        broken.remove("isCurrent");
        f.server.setReply("GET", "/api/devices", ModelReply::json(QJsonArray { device("a"), broken }));
        QVERIFY(thrown<std::exception>([&] { await(f.model->reloadDevices()); }));
        QCOMPARE(f.model->devices().size(), 2);
    }

    // A removal is a DELETE followed by a reload of the list. Only the outcome of the DELETE
    // decides whether remove() succeeds.
    void removeDevice()
    {
        ModelFixture f;
        // The slash in the id "a/b" must be sent as "%2F"; left as it is, it would split the id
        // into two path segments.
        f.server.setReply("DELETE", "/api/devices/a%2Fb", ModelReply::json(QJsonObject {}));
        f.server.setReply("GET", "/api/devices", ModelReply::json(QJsonArray { device("c") }));
        await(f.model->remove("a/b"));
        QCOMPARE(f.server.requests().size(), 2);
        QCOMPARE(f.server.requests()[0].method, QByteArray("DELETE"));
        QCOMPARE(f.model->devices().size(), 1);

        // The reload fails: the removal still succeeds.
        f.server.setReply("GET", "/api/devices", ModelReply::error(500, "x"));
        await(f.model->remove("a/b"));
        // The list is the one from the first reload, still holding "c", because the failed reload
        // does not clear it.
        QCOMPARE(f.model->devices().size(), 1);

        // The removal fails: no reload.
        f.server.clearRequests();
        f.server.setReply("DELETE", "/api/devices/a%2Fb", ModelReply::error(404, "gone"));
        QVERIFY(thrown<ServerError>([&] { await(f.model->remove("a/b")); }));
        QCOMPARE(f.server.requests().size(), 1);
    }

    // noteCodeUsed() raises the revision and signals at once, then reloads the devices in the
    // background. The test checks the first part directly and waits for the second.
    void codeUsedCountsAndReloads()
    {
        ModelFixture f;
        f.server.setReply("GET", "/api/devices", ModelReply::json(QJsonArray { device("a") }));
        QSignalSpy used(f.model.get(), &PairingModel::codeUsedRevisionChanged);
        f.model->noteCodeUsed();
        QCOMPARE(f.model->codeUsedRevision(), 1);
        QCOMPARE(used.size(), 1);
        spinUntil([&] { return f.model->devices().size() == 1; });

        // A failing reload is swallowed.
        f.server.setReply("GET", "/api/devices", ModelReply::error(500, "x"));
        f.model->noteCodeUsed();
        QCOMPARE(f.model->codeUsedRevision(), 2);
        // Two requests are the two reloads. Waiting for the second to arrive matters: without it
        // the unchanged list would prove nothing, as the failing reload might not have begun.
        // settle() then gives its error reply time to land.
        spinUntil([&] { return f.server.requests().size() == 2; });
        ModelFixture::settle();
        QCOMPARE(f.model->devices().size(), 1);
    }

    // Checks that each remaining call reaches its own method and path and decodes the reply into
    // its type.
    void otherCalls()
    {
        ModelFixture f;
        f.server.setReply("POST", "/api/pairing-code",
            ModelReply::json(QJsonObject { { "code", "123456" }, { "expiresAt", 1.7e12 } }));
        f.server.setReply("GET", "/api/tailscale", ModelReply::json(QJsonObject { { "port", 8787 } }));
        f.server.setReply(
            "GET", "/api/relay", ModelReply::json(QJsonObject { { "enabled", true }, { "connected", false } }));
        f.server.setReply("POST", "/api/relay/pairing-offer",
            ModelReply::json(
                QJsonObject { { "url", "halvery://pair?v=1" }, { "expiresAt", 1.7e12 }, { "relayConnected", true } }));
        QCOMPARE(await(f.model->requestCode()), (PairingCode { "123456", 1.7e12 }));
        // The reply holds only "port", so the first field must come out as nullopt. The outer
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(await(f.model->tailscaleStatus()), (TailscaleStatus { std::nullopt, 8787 }));
        QVERIFY(await(f.model->relayStatus()).enabled);
        QCOMPARE(await(f.model->relayOffer()).url, QUrl("halvery://pair?v=1"));
    }

    // A relayed server that no hub knows is answered "not paired" at once.
    void unknownRelayedServerIsNotPaired()
    {
        ModelFixture f;
        const RelayRoute route { "relay.example", "AAAAAAAAAAAAAAAAAAAAAA", "key" };
        // The factory here was made without a hub lookup, so it has no client for a relayed
        // server. It recognises the synthetic URL and answers with the 401 of an unpaired server,
        // without any request being sent.
        auto model = f.make(route.syntheticURL());
        const auto error = thrown<ServerError>([&] { (void)await(model->relayStatus()); });
        QVERIFY(error);
        QCOMPARE(error->status(), 401);
        QVERIFY(f.server.requests().isEmpty());
    }

    // The third argument of defaultMakeAPI is asked for a client by URL before a direct one is
    // made.
    void hubClientIsUsedWhenKnown()
    {
        ModelFixture f;
        QList<QUrl> asked;
        auto direct = PairingModel::defaultMakeAPI(f.secrets, f.clock);
        auto viaHub = PairingModel::defaultMakeAPI(f.secrets, f.clock, [&](QUrl url) {
            asked << url;
            // Hands out a client for the real test server although the model names another URL.
            // The request can succeed only through this client, because names under ".invalid" do
            // not resolve.
            return direct(f.server.baseUrl(), std::nullopt);
        });
        PairingModel model([] { return QUrl("http://not-listening.invalid"); }, KeychainTokenStore(f.secrets), viaHub,
            [] { return QString(); });
        f.server.setReply(
            "GET", "/api/relay", ModelReply::json(QJsonObject { { "enabled", false }, { "connected", false } }));
        QVERIFY(!await(model.relayStatus()).enabled);
        // Asked exactly once, with the model's URL and not the one the client talks to.
        QCOMPARE(asked, QList<QUrl> { QUrl("http://not-listening.invalid") });
    }

    void platformTitles_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("title");
        QTest::newRow("mac") << "mac"
                             << "Mac";
        QTest::newRow("iphone") << "iphone"
                                << "iPhone";
        QTest::newRow("ipad") << "ipad"
                              << "iPad";
        QTest::newRow("local") << "local"
                               << "Command line";
        QTest::newRow("linux") << "linux"
                               << "Linux";
        QTest::newRow("exact match only") << "Mac"
                                          << "Mac";
        QTest::newRow("unknown as it came") << "watch"
                                            << "watch";
        // U+202E turns the direction of the text after it, so a device could make its platform
        // read as something else. It is shown as the visible mark "⟨U+202E⟩" instead of taking
        // effect.
        QTest::newRow("unknown, its hidden characters as marks")
            << QStringLiteral("wa\u202Etch") << QStringLiteral("wa\u27E8U+202E\u27E9tch");
    }
    void platformTitles()
    {
        QFETCH(QString, platform);
        QFETCH(QString, title);
        QCOMPARE(platformTitle(platform).shown(), title);
    }

    // The pretty name wins if it has visible text, otherwise the host name is used. The optional
    // column keeps "not set" apart from "set but blank"; both fall back to the host.
    void machineName_data()
    {
        QTest::addColumn<std::optional<QString>>("pretty");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::newRow("pretty name") << std::optional<QString>("Ana's Laptop") << "ana-laptop"
                                     << "Ana's Laptop";
        QTest::newRow("no pretty name") << std::optional<QString>() << "box"
                                        << "box";
        QTest::newRow("blank pretty name") << std::optional<QString>("  ") << "box"
                                           << "box";
        // Only the exact lower-case ending is cut: "studio.local" gives "studio", while the next
        // row keeps "studio.LOCAL" whole.
        QTest::newRow(".local dropped") << std::optional<QString>() << "studio.local"
                                        << "studio";
        QTest::newRow(".LOCAL kept") << std::optional<QString>() << "studio.LOCAL"
                                     << "studio.LOCAL";
    }
    void machineName()
    {
        QFETCH(std::optional<QString>, pretty);
        QFETCH(QString, host);
        QFETCH(QString, name);
        QCOMPARE(PairingModel::machineName(FixedHostNames(pretty, host)), name);
    }

    void machineInfo_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<std::optional<QString>>("pretty");
        // In the file the value reads "Ana's \"Box\"" within double quotes. The outer quotes go,
        // the escaped ones lose their backslash, and the line with another key before it is
        // skipped.
        QTest::newRow("double quoted") << QByteArray("ICON_NAME=computer\nPRETTY_HOSTNAME=\"Ana's \\\"Box\\\"\"\n")
                                       << std::optional<QString>("Ana's \"Box\"");
        QTest::newRow("single quoted") << QByteArray("PRETTY_HOSTNAME='Lab PC'") << std::optional<QString>("Lab PC");
        QTest::newRow("plain") << QByteArray("PRETTY_HOSTNAME=Lab") << std::optional<QString>("Lab");
        QTest::newRow("utf-8") << QByteArray("PRETTY_HOSTNAME=\"Zoë\"") << std::optional<QString>(u"Zoë"_qs);
        QTest::newRow("absent") << QByteArray("CHASSIS=laptop\n") << std::optional<QString>();
        // The line contains the key, but not at its start, so a plain search for the key's text
        // would wrongly find it.
        QTest::newRow("commented") << QByteArray("#PRETTY_HOSTNAME=x\n") << std::optional<QString>();
    }
    void machineInfo()
    {
        QFETCH(QByteArray, file);
        QFETCH(std::optional<QString>, pretty);
        QCOMPARE(SystemHostNames::prettyHostNameIn(file), pretty);
    }

    void systemHostNamesReadTheFile()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("PRETTY_HOSTNAME=\"Desk\"\n");
        // Closing writes out the buffered bytes, so the reader sees the whole line. The file
        // itself stays until the QTemporaryFile is destroyed.
        file.close();
        QCOMPARE(SystemHostNames(file.fileName()).prettyHostName(), QStringLiteral("Desk"));
        // A missing file reads as no pretty name and not as an error, so the host name can take
        // over.
        QCOMPARE(SystemHostNames("/nonexistent/machine-info").prettyHostName(), std::nullopt);
    }

    // The machine's part differs from computer to computer, so only the ending is compared. The
    // build name must also be checked for text, since with an empty one the first check would
    // accept a bare ", ".
    void deviceNameJoinsMachineAndApp()
    {
        const QString name = PairingModel::defaultDeviceName();
        QVERIFY(name.endsWith(u", " + PairingModel::buildName()));
        QVERIFY(!PairingModel::buildName().isEmpty());
    }
};

HALVERY_TEST(PairingModelTest);
#include "tst_pairingmodel.moc"
