/*
 * Checks the connections that the live factory builds, with real sockets and HTTP against a test
 * server on loopback. The first test lets a ServerHub build and start two of them and follows one
 * from the dial through the hello, a push registration and an HTTP fetch to its removal. The
 * second calls the factory directly for a relay entry without a key and expects both channels to
 * refuse. The fixture lends the stores, clock and identity by address, so it is declared before
 * the hub or connection that uses them.
 */
#include "store/hub/HubFixture.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include "net/DeviceToken.h"
#include "net/api/ServerClient.h"
#include "net/socket/SocketClient.h"
#include "store/diagnostics/PerfRecorder.h"
#include "store/diagnostics/RecordingMessageSource.h"
#include "store/hub/LiveConnectionFactory.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

class LiveConnectionFactoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hubOverLiveStacksTalksToARealServer()
    {
        TestSessionServer server;
        QVERIFY(server.listen());
        // The same string goes into the token store below, and comes back in the Authorization
        // header checked near the end.
        server.setToken(QByteArrayLiteral("device-token"));
        server.setReply("GET", "/api/folders/recent",
            TestSessionServer::Reply::json(
                QJsonArray { QJsonObject { { "path", "/home/u/p" }, { "name", "p" }, { "isGitRepo", false } } }));

        HubFixture f;
        // The token is filed under the account derived from the server's base URL, the same URL
        // that entry "a" gets. It has to be stored before the hub exists, because the hub starts
        // the store, which dials with it.
        await(f.tokens.write(QStringLiteral("device-token"), DeviceToken::account(server.baseUrl())));
        // The second entry is never reached; it only shows its own snapshot folder.
        f.storeList({ f.entry("a", server.baseUrl().toString()), f.entry("b", "http://127.0.0.1:9") });

        LiveConnectionServices services;
        services.secrets = &f.secrets;
        services.preferences = &f.preferences;
        services.clock = &f.clock;
        services.identity = &f.identity;
        const QString root = f.dir.filePath(QStringLiteral("live-snapshots"));
        // The first entry uses the root folder itself and a later one a subfolder: "a" gets root,
        // "b" gets root/server-b.
        services.snapshotDirectory = [root](const QString &entryID, bool isFirst) {
            return isFirst ? root : QDir(root).filePath(QStringLiteral("server-") + entryID);
        };
        // Only the way connections are made differs from the fixture's usual setup.
        ServerHub::Setup setup = f.setup();
        setup.makeConnection = LiveConnectionFactory::factory(services);
        ServerHub hub(setup);

        ServerConnection *a = hub.connections()[0];
        QVERIFY(a->api());
        QCOMPARE(a->store().cache().directory(), root);
        QCOMPARE(hub.connections()[1]->store().cache().directory(), QDir(root).filePath("server-b"));
        // The socket client sits inside a recorder. A pointer dynamic_cast gives null on another
        // type, so a changed layering fails the check instead of crashing the test.
        auto *recording = dynamic_cast<RecordingMessageSource *>(&a->socket());
        QVERIFY(recording);
        QVERIFY(dynamic_cast<SocketClient *>(&recording->inner()));
        QCOMPARE(recording->context(), PerfRecorder::context());

        // The hub started the store: the socket dials /ws with the device token.
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));
        // One hello has three effects that are awaited or read below: the store goes online, the
        // live entry learns "srv-live", and the saved list gets the same id.
        server.sendText(R"({"type":"hello","serverVersion":"1","sdkVersion":"1","serverId":"srv-live"})");
        QVERIFY(TestSessionServer::waitFor([&] { return a->store().connection().isOnline(); }));
        QVERIFY(TestSessionServer::waitFor([&] { return a->entry().serverID.has_value(); }));
        QCOMPARE(ServerList::saved(f.defaults)[0].serverID, std::optional<QString>("srv-live"));
        QCOMPARE(hub.notificationRulesRevision(), 1);

        // The push registration goes out over the socket once a token is there.
        a->store().setPushToken(QStringLiteral("push-token"));
        a->store().sendPushRegistration();
        // Frames are searched by type, not by position, since others may go out before the
        // registration.
        QVERIFY(TestSessionServer::waitFor([&] {
            for (const QByteArray &frame : server.frames()) {
                if (QJsonDocument::fromJson(frame).object().value("type") == QLatin1String("push.register"))
                    return true;
            }
            return false;
        }));

        // The store's recent folders come over HTTP, with the device token.
        const std::optional<QString> failure = await(a->store().refreshRecentFolders());
        // The refresh yields a failure text, so an empty optional means success; the text is
        // printed if there is one.
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QCOMPARE(a->store().recentFolders().size(), 1);
        QCOMPARE(server.lastRequest().header("Authorization"), std::optional<QByteArray>("Bearer device-token"));

        // Removing the server stops its socket.
        hub.remove("a");
        // The hub is still alive here, so it is the removal and not the hub's destructor that
        // closes the socket.
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 0; }));
    }

    // A relayed entry whose room has no key is not paired through the relay:
    // its socket and its calls are refused as not paired at once, so the
    // server shows as needing pairing; its placeholder host is never dialled.
    void relayedEntryWithoutKeyIsNotPaired()
    {
        HubFixture f;
        // The entry starts without a URL because its URL is derived from the relay route, which
        // therefore has to be set first.
        ServerEntry entry = f.entry("r", QString());
        entry.relay = HubFixture::route(QStringLiteral("AQIDBAUGBwgJCgsMDQ4PEA"));
        entry.url = entry.relay->syntheticURL();
        LiveConnectionServices services;
        services.secrets = &f.secrets;
        services.preferences = &f.preferences;
        services.clock = &f.clock;
        services.identity = &f.identity;
        services.snapshotDirectory = [&f](const QString &, bool) { return f.dir.filePath(QStringLiteral("r")); };
        std::unique_ptr<ServerConnection> connection = LiveConnectionFactory::make(entry, f.windows, true, services);

        QList<bool> reported;
        // The event source is shared by the whole process, so reports are filtered by this entry's
        // host. The connection as context object ends the subscription when it is destroyed.
        QObject::connect(&DeviceTokenEvents::instance(), &DeviceTokenEvents::authorizationReported, connection.get(),
            [&](const QUrl &url, bool authorized) {
                if (url.host() == entry.url.host())
                    reported.append(authorized);
            });
        auto &socket = static_cast<SocketClient &>(static_cast<RecordingMessageSource &>(connection->socket()).inner());
        // Registered before the start, as the refusal may be logged at once; QTest also fails the
        // test if the message never comes.
        QTest::ignoreMessage(QtInfoMsg, "The server refused this device: not paired");
        socket.start();
        spinUntil([&] { return !reported.isEmpty(); });
        QCOMPARE(reported, QList<bool> { false });
        // Drains the states queued so far. Connecting followed directly by Offline shows that the
        // socket was never reported online.
        const auto states = [&socket] {
            QList<ConnectionState::Kind> kinds;
            while (auto state = socket.connection().tryNext())
                kinds.append(state->kind);
            return kinds;
        }();
        QCOMPARE(states,
            (QList<ConnectionState::Kind> { ConnectionState::Kind::Connecting, ConnectionState::Kind::Offline }));
        // With the socket stopped, the second false report below comes from the API call.
        socket.stop();

        QTest::ignoreMessage(
            QtCriticalMsg, "HTTP 401: This device is not paired with the server. Open Settings > Pairing.");
        // The caller gets a 401 with the short reason, while the log carries the longer advice for
        // the user.
        const auto error = thrown<ServerError>([&] { (void)await(connection->api()->sessions()); });
        QCOMPARE(error, ServerError::http(401, QStringLiteral("device not paired")));
        QCOMPARE(reported, (QList<bool> { false, false }));
    }
};

HALVERY_TEST(LiveConnectionFactoryTest);

#include "tst_livefactory.moc"
