// Relay pairing end to end: the test relay, the server's end of the channel
// and the real channel, transport and server client; secrets in memory.

#include "net/api/ServerClient.h"
#include "net/relay/Base64URL.h"
#include "net/relay/RelayChannels.h"
#include "net/relay/RelayKeyStore.h"
#include "platform/AppIconBadge.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/prefs/Preferences.h"
#include "store/app/AppStore.h"
#include "store/prefs/DefaultsStore.h"
#include "store/hub/LiveConnectionFactory.h"
#include "store/pairing/PairingModel.h"
#include "store/pairing/RelayPairingError.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/hub/ServerList.h"
#include "store/shell/WindowRegistry.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/TestRelay.h"
#include "support/TestServerEndpoint.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

using Reply = TestServerEndpoint::Reply;

Reply json(QByteArray body, int status = 200)
{
    return { status, { { "content-type", "application/json" } }, std::move(body), false };
}

struct Added
{
    QString name;
    RelayRoute route;
    std::shared_ptr<RelayChannel> registered;
    bool repairing = false;
};

// One relay room with the server's end connected, and everything relay
// pairing needs on this side.
struct PairingFixture
{
    // The order of the members matters: the endpoint is built from the relay and the room id, the
    // channels from the key storage and the clock. Each must be declared after what it uses.
    VirtualClock clock;
    TestRelay relay;
    // Random for every fixture. A private key serves merely as a source of random bytes, of which
    // the first 16 form the room id.
    QString roomId = Base64URL::encode(NoiseIK::PrivateKey::generate().raw().left(16));
    TestServerEndpoint endpoint { relay, roomId };
    // Keys and tokens lie in separate stores, so a test can let the writing of one fail while the
    // other works.
    MemorySecretStore keySecrets;
    MemorySecretStore tokenSecrets;
    KeychainRelayKeyStorage keys { keySecrets };
    RelayChannels channels { keys, QtRelaySocket::factory(clock), clock };
    // Holds on to every channel made, so a test can still ask whether a failed attempt closed its
    // channel.
    QList<std::shared_ptr<RelayChannel>> made;
    QList<Added> added;
    QString secret = Base64URL::encode(QByteArray(16, '\x5a'));

    // With connectServer false the room exists without a server in it, which relayRefuses() uses
    // for the offline computer.
    explicit PairingFixture(bool connectServer = true)
    {
        if (!relay.listen())
            throw std::runtime_error("relay did not listen");
        if (connectServer && !endpoint.connectToRelay())
            throw std::runtime_error("server end did not connect");
        endpoint.message2Payload = "{\"version\":1,\"mode\":\"pairing\"}";
        // Grants a pairing, confirms the removal of a device and answers 404 to anything else.
        // Tests that need a refusal replace this handler before they pair.
        endpoint.handler = [](const TestServerEndpoint::Request &r) {
            if (r.method == u"POST" && r.path == u"/api/pair")
                return json("{\"token\":\"granted-token\",\"deviceId\":\"dev-1\"}");
            if (r.method == u"DELETE" && r.path.startsWith(u"/api/devices/"))
                return json("{}");
            return json("{\"error\":\"not found\"}", 404);
        };
    }

    // Built directly instead of from a link. It is valid for 60 seconds on the fixture's clock and
    // has no name, which is why the hub is later asked with an empty one.
    PairingOffer offer() const { return PairingOffer { endpoint.route(), secret, clock.nowMs() + 60'000, {} }; }

    // The callbacks capture this fixture, so a context must not outlive it.
    PairingModel::RelayPairingContext context()
    {
        PairingModel::RelayPairingContext c { channels, KeychainTokenStore(tokenSecrets), clock, {}, {}, {} };
        // Takes the hub's place: it records the state at the call and adds no connection. The
        // nullptr is then the result of the pairing, which pair() ignores.
        c.addRelay = [this](QString name, RelayRoute route) -> QCoro::Task<ServerConnection *> {
            added.append({ name, route, channels.registered(route.roomId), channels.repairing.contains(route.roomId) });
            co_return nullptr;
        };
        // Makes a real channel through the registry and just keeps a reference to it in passing.
        c.makeChannel = [this](const RelayRoute &route, RelayChannel::Mode mode) {
            made.append(channels.makeChannel(route, std::move(mode)));
            return made.last();
        };
        c.deviceName = [] { return QStringLiteral("Workstation, Halvery"); };
        return c;
    }

    // Runs relay pairing to its end.
    void pair() { (void)await(PairingModel::pairRelay(offer(), context())); }

    // Empty if pairing succeeded, so tests check it with QVERIFY before reading the error.
    std::optional<RelayPairingError> pairingError()
    {
        return thrown<RelayPairingError>([&] { pair(); });
    }

    std::optional<SecretItem> storedKey() const
    {
        return keySecrets.item(QString::fromLatin1(KeychainRelayKeyStorage::kService), roomId);
    }
    // The token's account comes from the room's synthetic URL, as a relayed server has no address
    // of its own. The key above is filed under the bare room id.
    std::optional<SecretItem> storedToken() const
    {
        return tokenSecrets.item(
            QString::fromLatin1(DeviceToken::kService), DeviceToken::account(endpoint.route().syntheticURL()));
    }
    // One "METHOD /path" line per request, in the order of arrival, so a single comparison checks
    // both number and order.
    QStringList requestLines() const
    {
        QStringList lines;
        for (const auto &r : endpoint.requests())
            lines << QString(r.method + u' ' + r.path);
        return lines;
    }
};

} // namespace

class RelayPairingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows a pairing from the handshake to the hub and checks everything it leaves behind: one
    // request, one key, one token, one announcement and an open channel.
    void success()
    {
        PairingFixture f;
        QSignalSpy tokenChanges(&DeviceTokenEvents::instance(), &DeviceTokenEvents::didChange);
        f.pair();

        // The handshake carried the secret; the request carried no token.
        QVERIFY(
            f.endpoint.lastMessage1Payload().contains(QByteArray("\"pairingSecret\":\"" + f.secret.toUtf8() + '"')));
        // The whole exchange is a single request, so nothing was removed or asked again.
        QCOMPARE(f.requestLines(), QStringList { "POST /api/pair" });
        const auto &request = f.endpoint.requests().first();
        for (const QStringList &header : request.headers)
            QVERIFY(header.value(0) != u"authorization");
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // The link's secret takes the place that the typed digits have in direct pairing.
        QCOMPARE(body.value("code").toString(), f.secret);
        QCOMPARE(body.value("name").toString(), QStringLiteral("Workstation, Halvery"));
        QCOMPARE(body.value("platform").toString(), QStringLiteral("linux"));

        // Key under the room, token under the room's placeholder URL.
        QCOMPARE(f.made.size(), 1);
        const auto channel = f.made.first();
        QVERIFY(f.storedKey());
        // The stored key must be the one this channel shook hands with. The server knows the
        // device by it, so another key would lock the device out on the next connection.
        QCOMPARE(f.storedKey()->data, channel->mode().phoneKey.raw());
        QVERIFY(f.storedToken());
        QCOMPARE(f.storedToken()->data, QByteArray("granted-token"));
        QCOMPARE(tokenChanges.size(), 1);

        // The channel lives on, in device mode, as the room's channel.
        QVERIFY(channel->isOpen());
        // The secret is gone from the channel's mode, so a later handshake on it identifies the
        // device by its key.
        QVERIFY(!channel->mode().pairingSecret);
        QCOMPARE(f.channels.registered(f.roomId), channel);
        // Empty again at the end, although the room was in the set during the call to the hub, as
        // the last check here shows.
        QVERIFY(f.channels.repairing.isEmpty());

        // The hub was asked once, with no name, while the room was repairing.
        QCOMPARE(f.added.size(), 1);
        QCOMPARE(f.added.first().name, QString());
        QCOMPARE(f.added.first().route, f.endpoint.route());
        // The channel was registered before the hub was asked, so a connection created in that
        // call can find it and does not open a second one.
        QCOMPARE(f.added.first().registered, channel);
        QVERIFY(f.added.first().repairing);
    }

    // Each attempt makes its own key.
    void freshKeyEachAttempt()
    {
        PairingFixture f;
        // The refusal comes after the handshake, so both attempts get as far as making a channel
        // with a key.
        f.endpoint.handler = [](const TestServerEndpoint::Request &) { return json("{\"error\":\"no\"}", 403); };
        QVERIFY(f.pairingError());
        QVERIFY(f.pairingError());
        QCOMPARE(f.made.size(), 2);
        QVERIFY(f.made[0]->mode().phoneKey.raw() != f.made[1]->mode().phoneKey.raw());
    }

    void serverRefuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A 429 has a fixed text and the server's "slow down" is not shown. The two rows after it
        // pass the server's text on.
        QTest::newRow("429, whatever the server says")
            << 429 << QByteArray("{\"error\":\"slow down\"}") << "Too many pairing attempts. Try again in an hour";
        QTest::newRow("403 with the server's text")
            << 403 << QByteArray("{\"error\":\"This pairing code was already used\"}")
            << "This pairing code was already used";
        QTest::newRow("500 keeps the server's text") << 500 << QByteArray("{\"error\":\"boom\"}") << "boom";
        // The status is fine, but the token is a number and the device id is missing. There is no
        // server message to show, so this counts as a channel error with the text of a closed
        // connection.
        QTest::newRow("undecodable grant") << 200 << QByteArray("{\"token\":1}") << "The relay connection closed";
    }
    void serverRefuses()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        PairingFixture f;
        // The handler refers to body and status by reference. That works because the fixture is
        // declared after them and is destroyed first.
        f.endpoint.handler = [&](const TestServerEndpoint::Request &) { return json(body, status); };
        const auto error = f.pairingError();
        QVERIFY(error);
        QCOMPARE(error->message(), message);
        // Only the row with status 200 ends as a channel error; the real refusals are server
        // errors.
        QCOMPARE(error->kind(), status == 200 ? RelayPairingError::Kind::channel : RelayPairingError::Kind::server);
        // Nothing stored, nothing registered, the channel closed.
        QCOMPARE(f.keySecrets.count(), 0);
        QCOMPARE(f.tokenSecrets.count(), 0);
        QVERIFY(!f.channels.registered(f.roomId));
        QVERIFY(f.added.isEmpty());
        QVERIFY(!f.made.first()->isOpen());
    }

    void relayRefuses_data()
    {
        QTest::addColumn<bool>("serverConnected");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("message");
        // A refusal of 0 means that the relay is not told to refuse; the server's absence alone
        // causes this error.
        QTest::newRow("server offline") << false << 0 << "The computer is offline";
        // Here the 429 comes from the relay and means a full room. The same number from the
        // server, in serverRefuses(), means too many attempts.
        QTest::newRow("room full") << true << 429 << "The computer has no free phone slot";
    }
    void relayRefuses()
    {
        QFETCH(bool, serverConnected);
        QFETCH(int, refusal);
        QFETCH(QString, message);
        PairingFixture f(serverConnected);
        if (refusal)
            f.relay.refuseNext = refusal;
        const auto error = f.pairingError();
        QVERIFY(error);
        QCOMPARE(error->kind(), RelayPairingError::Kind::channel);
        QCOMPARE(error->message(), message);
        QCOMPARE(f.keySecrets.count(), 0);
        // The error arose before any channel stood, so the server's end never saw a request and
        // the pairing secret is not used up.
        QVERIFY(f.endpoint.requests().isEmpty());
    }

    void handshakeRefused()
    {
        PairingFixture f;
        f.endpoint.handshake = TestServerEndpoint::Handshake::CloseWithCode;
        // The server's end closes with this code in place of finishing the handshake, and the
        // channel turns it into its "pairing expired" error. The user then reads the same words as
        // for an offer found expired while parsing.
        f.endpoint.closeCode = 4031;
        const auto error = f.pairingError();
        QVERIFY(error);
        QCOMPARE(*error, RelayPairingError::channel(RelayChannelError(RelayChannelError::Kind::pairingExpired)));
        QCOMPARE(error->message(), QStringLiteral("This QR code expired. Show a new one on the computer"));
    }

    // The token cannot be kept after the server granted the pairing: the
    // server is asked to forget the device (with the granted token), the
    // written key is deleted, the channel closed, and the error reported.
    void tokenNotStoredUndoesThePairing()
    {
        PairingFixture f;
        // Only the token store fails. The key is written first and succeeds, so there is something
        // to undo.
        f.tokenSecrets.failWrites = -25308;
        QSignalSpy tokenChanges(&DeviceTokenEvents::instance(), &DeviceTokenEvents::didChange);
        // The storage error comes through as it is, with its status, and is not wrapped in a
        // RelayPairingError.
        const auto error = thrown<KeychainError>([&] { f.pair(); });
        QVERIFY(error);
        QCOMPARE(error->status(), -25308);

        // The removal travels through the same channel, so the channel may be closed only after
        // it.
        QCOMPARE(f.requestLines(), (QStringList { "POST /api/pair", "DELETE /api/devices/dev-1" }));
        bool sentGrantedToken = false;
        // The last request is the DELETE. The token it carries exists only in memory at this
        // point.
        for (const QStringList &header : f.endpoint.requests().last().headers)
            sentGrantedToken |= header == QStringList { "authorization", "Bearer granted-token" };
        QVERIFY(sentGrantedToken);

        // One write and no stored key together show that the key was written and then deleted, not
        // merely never written.
        QCOMPARE(f.keySecrets.writeCount, 1);
        QVERIFY(!f.storedKey());
        QVERIFY(!f.storedToken());
        QVERIFY(!f.made.first()->isOpen());
        QVERIFY(!f.channels.registered(f.roomId));
        QVERIFY(f.added.isEmpty());
        // Nobody is told of a token that was not kept.
        QCOMPARE(tokenChanges.size(), 0);
    }

    // The key cannot be stored: the server forgets the device too; a key
    // stored earlier for the room (an older pairing) is left alone.
    void keyNotStoredUndoesThePairing()
    {
        PairingFixture f;
        const QByteArray older = NoiseIK::PrivateKey::generate().raw();
        // Must come before failWrites is set, or writing the older key would fail as well.
        await(f.keys.write(older, f.roomId));
        f.keySecrets.failWrites = 5;
        const auto error = thrown<KeychainError>([&] { f.pair(); });
        QVERIFY(error);
        QCOMPARE(f.requestLines(), (QStringList { "POST /api/pair", "DELETE /api/devices/dev-1" }));
        // The undo may delete a key only if this attempt wrote it. Deleting by room alone would
        // destroy the older pairing, which still works.
        QCOMPARE(f.storedKey()->data, older);
        // The key is stored before the token, so a failure at the key means the token is not
        // written at all.
        QVERIFY(!f.storedToken());
        QVERIFY(!f.made.first()->isOpen());
        QVERIFY(f.added.isEmpty());
    }

    // A failed removal does not hide the storage failure.
    void undoFailureStillReportsTheStorageError()
    {
        PairingFixture f;
        f.tokenSecrets.failWrites = 9;
        f.endpoint.handler = [](const TestServerEndpoint::Request &r) {
            // Only the pairing succeeds; the DELETE that follows falls through to the 500.
            if (r.path == u"/api/pair")
                return json("{\"token\":\"t\",\"deviceId\":\"dev-2\"}");
            return json("{\"error\":\"nope\"}", 500);
        };
        // Given as a plain string, so the logged text must match in full. It has the general
        // wording for a 500, without the server's "nope". It has to be registered before pairing
        // starts.
        QTest::ignoreMessage(QtWarningMsg,
            "Relay pairing: the server did not remove the unusable device: The server had a problem (500). Try "
            "again.");
        const auto error = thrown<KeychainError>([&] { f.pair(); });
        QVERIFY(error);
        // The caller gets the status of the failed write and not the 500 of the removal, which is
        // only logged.
        QCOMPARE(error->status(), 9);
        QVERIFY(!f.storedKey());
    }

    void errorTexts_data()
    {
        using K = RelayChannelError::Kind;
        // The kind travels through the table as an int and is cast back in errorTexts().
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("closed") << int(K::closed) << "The relay connection closed";
        QTest::newRow("macOffline") << int(K::macOffline) << "The computer is offline";
        QTest::newRow("roomFull") << int(K::roomFull) << "The computer has no free phone slot";
        QTest::newRow("unknownDevice") << int(K::unknownDevice) << "This device is no longer paired with the computer";
        QTest::newRow("pairingExpired") << int(K::pairingExpired) << "This QR code expired. Show a new one on the computer";
        QTest::newRow("pairingLocked") << int(K::pairingLocked) << "Too many pairing attempts. Try again in an hour";
        QTest::newRow("needsUpdate") << int(K::needsUpdate) << "Update the app to connect to this computer";
        QTest::newRow("badHandshake") << int(K::badHandshake) << "The computer refused the connection";
        QTest::newRow("timeout") << int(K::timeout) << "The computer did not answer";
    }
    void errorTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Every row uses the same close code, 4000, so the text can depend only on the kind.
        QCOMPARE(RelayPairingError::channel(RelayChannelError(RelayChannelError::Kind(kind), 4000)).message(), message);
    }

    void offerAndServerTexts()
    {
        QCOMPARE(RelayPairingError::offer(PairingOfferError::needsUpdate).message(),
            QStringLiteral("Update Halvery to pair with this computer"));
        QCOMPARE(RelayPairingError::offer(PairingOfferError::expired).message(),
            QStringLiteral("This QR code expired. Show a new one on the computer"));
        QCOMPARE(RelayPairingError::offer(PairingOfferError::notHalvery).message(),
            QStringLiteral("Not a Halvery pairing code"));
        QCOMPARE(RelayPairingError::server(QStringLiteral("as sent")).message(), QStringLiteral("as sent"));
        // Two errors of one kind are equal only if their details are too: here the text, and below
        // the close code, 1000 against 1006.
        QVERIFY(RelayPairingError::server("a") != RelayPairingError::server("b"));
        QVERIFY(RelayPairingError::channel(RelayChannelError::closed(1000))
            != RelayPairingError::channel(RelayChannelError::closed(1006)));
    }
};

HALVERY_TEST(RelayPairingTest);

// Relay pairing from a pairing link into a servers hub over live stacks: the
// paired server replaces the placeholder and its store talks to the server
// through the relay channel that pairing opened.
class RelayPairingHubTest : public QObject
{
    Q_OBJECT

    static std::optional<QString> header(const HeaderList &headers, const QString &name)
    {
        // Header names are compared without regard to case and the first match counts. value()
        // returns an empty string for an entry that is too short instead of reading past its end.
        for (const QStringList &h : headers) {
            if (h.value(0).compare(name, Qt::CaseInsensitive) == 0)
                return h.value(1);
        }
        return std::nullopt;
    }

private Q_SLOTS:
    // Goes the whole way from link to live session. The hub comes last among the long-lived
    // objects because its setup points to the others, so it must be destroyed before them.
    void pairedServerJoinsTheHubAndTalks()
    {
        PairingFixture f;
        QTemporaryDir dir;
        Preferences preferences(dir.filePath(QStringLiteral("prefs.json")));
        MemoryDefaultsStore defaults;
        WindowRegistry windows;
        MemoryWaitingNotificationCenter center;
        KeychainTokenStore tokens(f.tokenSecrets);

        // A lone placeholder (never paired, nothing listens there).
        ServerEntry placeholder;
        placeholder.id = QStringLiteral("placeholder");
        placeholder.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
        // Saved before the hub is created, which loads its list on construction; the single
        // connection checked below is this entry.
        ServerList::save({ placeholder }, defaults);

        LiveConnectionServices services;
        services.secrets = &f.tokenSecrets;
        services.preferences = &preferences;
        // The same channel registry goes to the connection services, the hub and the pairing
        // context. With separate ones, the new connection could not find the channel that pairing
        // opened.
        services.relayChannels = &f.channels;
        services.clock = &f.clock;
        // Each entry gets its own folder inside the temporary directory, so the test leaves
        // nothing behind and two entries do not share snapshots.
        services.snapshotDirectory = [&dir](const QString &entryID, bool) { return dir.filePath(entryID); };

        ServerHub::Setup setup;
        setup.defaults = &defaults;
        setup.preferences = &preferences;
        setup.windows = &windows;
        setup.makeConnection = LiveConnectionFactory::factory(services);
        setup.deviceTokens = &tokens;
        setup.relayKeys = &f.keys;
        setup.relayChannels = &f.channels;
        setup.secrets = &f.tokenSecrets;
        setup.badge = std::make_shared<MemoryAppIconBadge>();
        setup.center = &center;
        setup.isAppActive = [] { return false; };
        setup.clock = &f.clock;
        ServerHub hub(setup);
        QCOMPARE(hub.connections().size(), 1);
        QVERIFY(hub.connections().first()->pairing());

        // The link the server shows, as the user pastes it.
        const RelayRoute route = f.endpoint.route();
        // The four strings are filled in by one call, so a percent sign in one value cannot be
        // taken for the next placeholder. The expiry follows in seconds: the clock's milliseconds
        // divided by 1000, plus 600 for ten minutes.
        const QString link = QStringLiteral("halvery://pair?v=1&relay=%1&room=%2&key=%3&secret=%4&exp=%5&name=Studio")
                                 .arg(route.host, route.roomId, route.serverKey, f.secret)
                                 .arg(qint64(f.clock.nowMs() / 1000) + 600);
        const PairingOfferResult parsed = PairingOffer::parse(link, f.clock.nowMs());
        QVERIFY(std::holds_alternative<PairingOffer>(parsed));
        const PairingOffer offer = std::get<PairingOffer>(parsed);
        QCOMPARE(offer.route, route);

        // This is the hub's own context, so its addRelay really adds a connection. Only the device
        // name is replaced, to make it independent of the machine running the test.
        PairingModel::RelayPairingContext context
            = hub.relayPairingContext(f.channels, KeychainTokenStore(f.tokenSecrets), f.clock);
        context.deviceName = [] { return QStringLiteral("Workstation, Halvery"); };
        ServerConnection *const added = await(PairingModel::pairRelay(offer, std::move(context)));

        // One entry: the relayed server in the placeholder's place, saved.
        QVERIFY(added);
        QCOMPARE(hub.connections().size(), 1);
        // The returned pointer is the hub's own connection, in the place the placeholder had.
        QCOMPARE(hub.connections().first(), added);
        QVERIFY(added->entry().relay == route);
        QCOMPARE(added->entry().url, route.syntheticURL());
        // Read back from the defaults, because a change held only in the hub would be lost at the
        // next start.
        const QList<ServerEntry> saved = ServerList::saved(defaults);
        QCOMPARE(saved.size(), 1);
        QVERIFY(saved.first().relay == route);
        QVERIFY(added->pairing());

        // The store dials the server's socket through the channel pairing
        // opened, with the granted token.
        std::optional<HeaderList> opened;
        // The store connects on its own after the pairing, so the frames are polled until an open
        // request for the socket arrives. The path is compared by its beginning, so a query after
        // "/ws" does no harm.
        spinUntil([&] {
            for (const ChannelFrame &frame : f.endpoint.framesReceived()) {
                if (const auto *o = frame.as<frame::WsOpen>(); o && o->path.startsWith(u"/ws"))
                    opened = o->headers;
            }
            return opened.has_value();
        });
        QCOMPARE(header(*opened, QStringLiteral("authorization")), std::optional<QString>("Bearer granted-token"));

        // The server greets it and sends its sessions.
        f.endpoint.sendWebSocketText(
            QStringLiteral(R"({"type":"hello","serverVersion":"1","sdkVersion":"1","serverId":"srv-relay"})"));
        f.endpoint.sendWebSocketText(QStringLiteral(
            R"({"type":"sessions","sessions":[{"id":"b3f6d1c4-9e2a-4a85-96d7-0e4b8c2a1f58","sessionId":"a","cwd":"/",)"
            R"("title":"Relayed","status":"idle","model":"opus","permissionMode":"default","createdAt":1,"updatedAt":2}]})"));
        AppStore &store = added->store();
        // Waits for both effects: the greeting and the session list arrive as separate messages
        // and need not be handled in the same pass.
        spinUntil([&] { return store.connection().isOnline() && store.sessions().size() == 1; });
        QCOMPARE(store.sessions().first().title, QStringLiteral("Relayed"));

        // A used pairing code reaches the connection's pairing model, which
        // reloads the device list over the same relayed client and token.
        const int before = int(f.endpoint.requests().size());
        // Sent over the socket, so the message has to pass from the store to the connection's
        // pairing model before any request can follow.
        f.endpoint.sendWebSocketText(QStringLiteral(R"({"type":"pairing.codeUsed"})"));
        spinUntil([&] {
            for (qsizetype i = before; i < f.endpoint.requests().size(); ++i) {
                if (f.endpoint.requests()[i].path.startsWith(u"/api/devices"))
                    return true;
            }
            return false;
        });
        // Exactly one message was sent, so the revision must be 1; a 2 would mean that it was
        // delivered twice.
        QCOMPARE(added->pairing()->codeUsedRevision(), 1);
        for (qsizetype i = before; i < f.endpoint.requests().size(); ++i) {
            const auto &r = f.endpoint.requests()[i];
            // Only the device requests are checked, as other calls may run at the same time. Each
            // must carry the granted token, which shows that the pairing model finds it under the
            // synthetic URL.
            if (r.path.startsWith(u"/api/devices"))
                QCOMPARE(
                    header(r.headers, QStringLiteral("authorization")), std::optional<QString>("Bearer granted-token"));
        }
    }
};

HALVERY_TEST(RelayPairingHubTest);
#include "tst_relaypairing.moc"
