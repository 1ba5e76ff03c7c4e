#include "net/NetworkError.h"
#include "net/ServerError.h"
#include "net/api/ServerClient.h"
#include "net/socket/DirectSocketDialer.h"
#include "net/socket/LiveSocket.h"
#include "net/socket/TcpWebSocket.h"
#include "support/TestCertificate.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include "NetTestUtil.h"

#include <QtNetwork/QNetworkInterface>

using namespace halvery;
using namespace halvery::test;
using Server = TestSessionServer;
using Kind = ConnectionState::Kind;

namespace {

// The client's HTTP calls and live socket against one server, with a token.
struct Client
{
    VirtualClock clock;
    std::shared_ptr<ServerClient> http;
    std::unique_ptr<LiveSocket> socket;
    QList<ConnectionState> states;
    QList<QByteArray> frames;

    explicit Client(const QUrl &base)
    {
        ServerClient::Hooks hooks;
        hooks.token = [](QUrl) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("good"); };
        http = ServerClient::createDirect(
            base, ServerClient::kRequestTimeoutMs, ServerClient::kCompactTimeoutMs, hooks, clock);
        LiveSocket::Hooks socketHooks;
        socketHooks.token = hooks.token;
        socket = std::make_unique<LiveSocket>(
            LiveSocket::webSocketURL(base), std::make_shared<DirectSocketDialer>(clock), 20'000, socketHooks, clock);
        socket->setFrameHandler([this](const SocketMessage &message) { frames.append(message.utf8()); });
    }
    ~Client() { socket->stop(); }

    std::exception_ptr get(const QByteArray &path, QByteArray *body = nullptr)
    {
        try {
            const auto request
                = awaitTask(http->request(ServerClient::Method::Get, { "api", QString::fromUtf8(path) }));
            const QByteArray reply = awaitTask(http->perform(request));
            if (body)
                *body = reply;
        } catch (...) {
            return std::current_exception();
        }
        return {};
    }
    // The first state of that kind, waiting for it.
    std::optional<ConnectionState> waitFor(Kind kind)
    {
        std::optional<ConnectionState> found;
        Server::waitFor([&] {
            while (auto state = socket->connection().tryNext()) {
                states.append(*state);
                if (state->kind == kind && !found)
                    found = state;
            }
            return found.has_value();
        });
        return found;
    }
};

// An address of this machine other than loopback, if it has one.
std::optional<QHostAddress> otherAddress()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address;
    }
    return std::nullopt;
}

} // namespace

class TlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
    }

    // With the server's certificate trusted, HTTP calls go over https and
    // the live socket over wss, each carrying the token.
    void httpsAndWss()
    {
        const TestCertificate identity = TestCertificate::generate();
        Server server;
        server.useTls(identity.serverConfiguration());
        QVERIFY(server.listen());
        server.setToken("good");
        server.setReply("GET", "/api/sessions", Server::Reply::json(QJsonValue(QStringLiteral("secure"))));
        QCOMPARE(server.baseUrl().scheme(), QStringLiteral("https"));
        ScopedTrust trust(identity.certificate);

        Client client(server.baseUrl());
        QByteArray body;
        QVERIFY(!client.get("sessions", &body));
        QCOMPARE(body, QByteArray("\"secure\""));
        QCOMPARE(server.lastRequest().header("Authorization"), std::optional<QByteArray>("Bearer good"));

        client.socket->start();
        QVERIFY(Server::waitFor([&] { return server.openSocketCount() == 1; }));
        server.sendText(R"({"type":"hello"})");
        QVERIFY(client.waitFor(Kind::Online));
        QCOMPARE(client.frames, QList<QByteArray> { R"({"type":"hello"})" });
        QVERIFY(client.socket->sendText(R"({"type":"ping"})"));
        QVERIFY(Server::waitFor([&] { return server.frames().size() == 1; }));
        QCOMPARE(server.frames().first(), QByteArray(R"({"type":"ping"})"));
        // A message of several read slices comes whole: what the TLS socket
        // holds decrypted is read on without more bytes arriving.
        const QByteArray large = '"' + QByteArray(3 * TcpWebSocket::kReadSliceBytes + 5, 'x') + '"';
        server.sendText(large);
        QVERIFY(Server::waitFor([&] { return client.frames.size() == 2; }));
        QVERIFY(client.frames.last() == large);
    }

    // A certificate the client does not trust ends both before anything is
    // sent: the call as an unreachable server, its cause logged; the live
    // socket's state says a secure connection could not be made.
    void untrustedCertificateFails()
    {
        const TestCertificate identity = TestCertificate::generate();
        Server server;
        server.useTls(identity.serverConfiguration());
        QVERIFY(server.listen());
        Client client(server.baseUrl());

        QTest::ignoreMessage(
            QtCriticalMsg, "Request failed: NetworkError -1200 (A secure connection to the server could not be made.)");
        QCOMPARE(errorAs<ServerError>(client.get("sessions")), ServerError::unreachable());

        client.socket->start();
        const auto offline = client.waitFor(Kind::Offline);
        QVERIFY(offline);
        QVERIFY(isNetworkError(offline->error, NetworkError::SecureConnectionFailed));
        QCOMPARE(
            userFacingMessage(offline->error), QStringLiteral("A secure connection to the server could not be made."));
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(server.upgradeCount(), 0);
    }

    // The token travels over https and wss to another machine (here this
    // machine reached by its network address), never over plain http or ws.
    void tokenOnlyOverTlsToAnotherMachine()
    {
        const auto address = otherAddress();
        if (!address)
            QSKIP("this machine has no address other than loopback");
        const TestCertificate identity = TestCertificate::generate({ address->toString() });
        Server secure;
        secure.useTls(identity.serverConfiguration());
        QVERIFY(secure.listenOnAllAddresses());
        secure.setToken("good");
        secure.setReply("GET", "/api/sessions", Server::Reply::json(QJsonValue(1)));
        ScopedTrust trust(identity.certificate);

        QUrl base(QStringLiteral("https://%1:%2").arg(address->toString()).arg(secure.port()));
        Client client(base);
        QVERIFY(!client.get("sessions"));
        QCOMPARE(secure.lastRequest().header("Authorization"), std::optional<QByteArray>("Bearer good"));
        client.socket->start();
        QVERIFY(Server::waitFor([&] { return secure.openSocketCount() == 1; }));
        secure.sendText("{}");
        QVERIFY(client.waitFor(Kind::Online));

        Server plain;
        QVERIFY(plain.listenOnAllAddresses());
        base.setScheme(QStringLiteral("http"));
        base.setPort(plain.port());
        Client refused(base);
        QVERIFY(isNetworkError(refused.get("sessions"), NetworkError::SecureConnectionRequired));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NetworkError -1022"));
        refused.socket->start();
        const auto offline = refused.waitFor(Kind::Offline);
        QVERIFY(offline);
        QVERIFY(isNetworkError(offline->error, NetworkError::SecureConnectionRequired));
        QCOMPARE(plain.requests().size(), 0);
    }
};

HALVERY_TEST(TlsTest);
#include "tst_tls.moc"
