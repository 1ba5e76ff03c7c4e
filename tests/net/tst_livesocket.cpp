/*
 * Runs a live socket against a test server on the local machine and checks the states, frames,
 * close codes and waits that come out. Time is virtual: a retry or ping falls due when a test
 * advances the clock, while network traffic still needs the real event loop, so tests alternate
 * between waiting for a condition and advancing. Connection states form a queue that is consumed
 * by reading, and the harness copies them into lists that the tests count and compare. A wait is
 * checked through the time left until the clock's next due timer, so it must be read after the
 * Offline state has arrived and before the next advance.
 */
#include "net/DeviceToken.h"
#include "net/NetworkError.h"
#include "net/ServerError.h"
#include "net/socket/DirectSocketDialer.h"
#include "net/socket/LiveSocket.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include "NetTestUtil.h"

using namespace halvery;
using namespace halvery::test;
using LiveServer = TestSessionServer;
using Kind = ConnectionState::Kind;

namespace {

// A live socket against a test server, with every state and frame recorded.
struct Harness
{
    // Declared before the socket, as are the lists below, so that they are destroyed after it: the
    // socket holds the clock, and its callbacks write into the lists.
    VirtualClock clock;
    std::optional<QString> token = QStringLiteral("good");
    QList<ConnectionState> states;
    // The time is taken when the state is drained, not when the socket queued it. The two agree as
    // long as a test drains the Connecting state before it advances the clock again.
    QList<double> connectingAt; // virtual time of every attempt
    QList<QByteArray> frames;
    QList<bool> authorizations;
    std::unique_ptr<LiveSocket> socket;

    // The hooks and the frame handler capture this, so a Harness must stay at its address. The
    // token hook reads the member at the moment of the call, which lets a test replace the token
    // between construction and start().
    explicit Harness(const QUrl &url, qint64 pingIntervalMs = 20'000)
    {
        LiveSocket::Hooks hooks;
        hooks.token = [this](QUrl) -> QCoro::Task<std::optional<QString>> { co_return token; };
        hooks.onAuthorization = [this](QUrl, bool authorized) { authorizations.append(authorized); };
        socket = std::make_unique<LiveSocket>(
            LiveSocket::webSocketURL(url), std::make_shared<DirectSocketDialer>(clock), pingIntervalMs, hooks, clock);
        socket->setFrameHandler([this](const SocketMessage &message) { frames.append(message.utf8()); });
    }

    // Reading takes a state out of the socket's queue, so a state seen here is gone from
    // connection(). Tests with a Harness therefore look at the recorded list instead of reading
    // the queue themselves.
    void drain()
    {
        while (auto state = socket->connection().tryNext()) {
            if (state->kind == Kind::Connecting)
                connectingAt.append(clock.monotonicMs());
            states.append(*state);
        }
    }
    int count(Kind kind)
    {
        drain();
        return int(std::count_if(states.cbegin(), states.cend(), [kind](const auto &s) { return s.kind == kind; }));
    }
    // n is the total since the Harness was made, not the number of new states. The comparison is
    // >=, so a state that arrives sooner than expected does not make the wait miss its mark.
    bool waitForCount(Kind kind, int n)
    {
        return LiveServer::waitFor([&] { return count(kind) >= n; });
    }
    ConnectionState last()
    {
        drain();
        // With no state recorded the index is -1, and value() then returns a default-constructed
        // state instead of asserting as at() would.
        return states.value(states.size() - 1);
    }
};

// Records the connections asked for; never connects.
struct RecordingDialer final : SocketDialer
{
    QList<HTTPRequest> requests;
    std::shared_ptr<SocketConnection> connection(const HTTPRequest &request) override
    {
        requests.append(request);
        return DirectSocketDialer(Clock::system()).connection(request);
    }
    void invalidate() override { }
};

// Gives a port on which connecting is refused: the system picks a free one for the probe, and the
// probe is destroyed on return, so nothing listens there any more.
quint16 closedPort()
{
    LiveServer probe;
    probe.listen();
    return probe.port();
}

} // namespace

// Qt Test runs the private slots in order of declaration within one application object, so
// application-wide settings made by one test are still there for the next unless it clears them.
class LiveSocketTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void webSocketUrls_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("socket");
        QTest::newRow("http, empty path") << "http://host:13220"
                                          << "ws://host:13220/ws";
        // All trailing slashes go before /ws is added, so base// becomes base/ws and not
        // base///ws. The secure scheme stays secure: https maps to wss.
        QTest::newRow("https, trailing slashes") << "https://host/base//"
                                                 << "wss://host/base/ws";
        // A path that already ends in /ws is left alone, so converting an address twice gives the
        // same result as converting it once.
        QTest::newRow("already /ws") << "http://host/ws"
                                     << "ws://host/ws";
        QTest::newRow("capital scheme") << "HTTP://host/"
                                        << "ws://host/ws";
        QTest::newRow("ws kept") << "ws://host:1"
                                 << "ws://host:1/ws";
    }
    void webSocketUrls()
    {
        QFETCH(QString, server);
        QFETCH(QString, socket);
        QCOMPARE(LiveSocket::webSocketURL(QUrl(server)).toString(), socket);
    }

    void backoffTable()
    {
        // attempt runs from -1 to 5. Both -1 and 0 give 1000, 1 gives 2000, 3 gives 8000, and from
        // 4 on the delay stays at 15000 instead of doubling to 16000.
        const QList<qint64> expected { 1000, 2000, 4000, 8000, 15000, 15000, 15000 };
        for (int attempt = -1; attempt < expected.size() - 1; ++attempt)
            QCOMPARE(LiveSocket::backoffDelayMs(attempt), expected.value(std::max(attempt, 0)));
    }

    void onlineHeadersAndSending()
    {
        LiveServer server;
        QVERIFY(server.listen());
        server.setToken("good");
        QCoreApplication::setApplicationVersion("1.4");
        QCoreApplication::instance()->setProperty("buildVersion", "212");
        Harness h(server.baseUrl());

        QVERIFY(!h.socket->sendText("early"));
        h.socket->start();
        h.socket->start(); // a second start does nothing
        // The handshake is complete on the server's side here, yet the socket still reports
        // Connecting and refuses to send: Online begins with the first frame received, not with
        // the open connection.
        QVERIFY(LiveServer::waitFor([&] { return server.openSocketCount() == 1; }));
        // Qt Test fails the test if an announced message never appears, so this also checks that
        // the drop is logged. It must come before the call that logs.
        QTest::ignoreMessage(QtInfoMsg, "Dropped a message while offline");
        QVERIFY(!h.socket->sendText("before the first frame"));
        QCOMPARE(h.last().kind, Kind::Connecting);

        server.sendText(R"({"type":"hello"})");
        QVERIFY(h.waitForCount(Kind::Online, 1));
        QCOMPARE(h.frames, QList<QByteArray> { R"({"type":"hello"})" });
        QCOMPARE(h.authorizations, QList<bool> { true });
        // The content is not JSON and the frame is binary, yet it must reach the frame handler
        // like the first one: the socket passes messages on without parsing them.
        server.sendBinary("not json");
        QVERIFY(LiveServer::waitFor([&] { return h.frames.size() == 2; }));

        QVERIFY(h.socket->sendText(R"({"type":"ping"})"));
        QVERIFY(LiveServer::waitFor([&] { return server.frames().size() == 1; }));
        QCOMPARE(server.frames().first(), QByteArray(R"({"type":"ping"})"));

        const auto upgrade = server.requests().first();
        QCOMPARE(upgrade.path, QByteArray("/ws"));
        QCOMPARE(upgrade.header("Authorization"), std::optional<QByteArray>("Bearer good"));
        QCOMPARE(upgrade.header("X-Quorvane-App-Version"), std::optional<QByteArray>("1.4 (212)"));
        QCOMPARE(server.upgradeCount(), 1);

        // stop(): offline without an error, closed with 1001, no further attempt.
        h.socket->stop();
        // Checked without waiting, because stop() queues the Offline state itself. The close code
        // needs a wait, since it has to travel to the server through the event loop.
        QCOMPARE(h.last(), ConnectionState::offline());
        QVERIFY(!h.last().error);
        QVERIFY(LiveServer::waitFor([&] { return server.clientCloseCodes() == QList<int> { 1001 }; }));
        // 120 s is far beyond the longest backoff of 15 s, so a retry that was still scheduled
        // would have come due.
        h.clock.advance(120'000);
        QCOMPARE(server.upgradeCount(), 1);
        // last() has just drained the queue, so this is the full number of states. Comparing sizes
        // is what catches a second Offline, as last() would look the same with or without it.
        const int before = h.states.size();
        h.socket->stop(); // stopping again yields nothing
        QCOMPARE(h.last(), ConnectionState::offline());
        h.drain();
        QCOMPARE(h.states.size(), before);
        // An invalid QVariant removes the dynamic property. noTokenNoHeaders runs next in the same
        // application and expects no version header, although the application version set above
        // remains.
        QCoreApplication::instance()->setProperty("buildVersion", QVariant());
    }

    void noTokenNoHeaders()
    {
        LiveServer server;
        QVERIFY(server.listen());
        Harness h(server.baseUrl());
        // An optional that holds a null string, not an empty optional. It must count as having no
        // token, so that no Authorization header with an empty bearer value is sent.
        h.token = QString();
        h.socket->start();
        QVERIFY(LiveServer::waitFor([&] { return server.openSocketCount() == 1; }));
        QVERIFY(!server.requests().first().header("Authorization"));
        QVERIFY(!server.requests().first().header("X-Quorvane-App-Version"));
    }

    void backoffSequenceAndWakeUp()
    {
        Harness h(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())));
        h.socket->start();
        // The waits after the first six failures. The waitForCount() in the loop also drains the
        // Connecting state of the same attempt, which fixes its time before the clock moves on.
        const QList<qint64> expected { 1000, 2000, 4000, 8000, 15000, 15000 };
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY(h.waitForCount(Kind::Offline, i + 1));
            QVERIFY(isNetworkError(h.last().error, NetworkError::CannotConnectToHost));
            QCOMPARE(h.clock.nextDueIn(), expected.at(i));
            h.clock.advance(expected.at(i));
        }
        // Six advances lead to seven attempts, and their six gaps must equal the six waits. The
        // starts lie at 0, 1, 3, 7, 15, 30 and 45 s after the first.
        QVERIFY(h.waitForCount(Kind::Offline, 7));
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(h.connectingAt.at(i + 1) - h.connectingAt.at(i), double(expected.at(i)));

        // A token change ends the 15 s wait at once.
        QCOMPARE(h.clock.nextDueIn(), 15000);
        // The clock is not advanced after this, so the eighth attempt can carry this same time
        // only if the token change started it and the running 15 s wait did not.
        const double now = h.clock.monotonicMs();
        DeviceTokenEvents::instance().postDidChange();
        QVERIFY(h.waitForCount(Kind::Connecting, 8));
        QCOMPARE(h.connectingAt.last(), now);
    }

    // A token never goes over plain ws to another machine: the attempt fails
    // without a connection and says why; the backoff runs as usual.
    void tokenNeverInTheClear()
    {
        VirtualClock clock;
        auto dialer = std::make_shared<RecordingDialer>();
        LiveSocket::Hooks hooks;
        hooks.token = [](QUrl) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("good"); };
        // The address holds a user and password so that the check on the user-facing message below
        // can show that the password stays out of it. The local server in the other tests is also
        // reached over plain ws with a token, and there the attempt is allowed.
        LiveSocket socket(QUrl("ws://user:pw@192.0.2.7:13220/ws"), dialer, 20'000, hooks, clock);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^NetworkError -1022 .*192\\.0\\.2\\.7 over plain http"));
        socket.start();
        // Two buffered states are the whole attempt: Connecting, then Offline with the error. The
        // test reads them from the queue directly, in that order, as there is no Harness here to
        // drain them.
        QVERIFY(LiveServer::waitFor([&] { return socket.connection().bufferedCount() == 2; }));
        QCOMPARE(*socket.connection().tryNext(), ConnectionState::connecting());
        const auto offline = socket.connection().tryNext();
        QVERIFY(isNetworkError(offline->error, NetworkError::SecureConnectionRequired));
        QVERIFY(!userFacingMessage(offline->error).contains(QLatin1String("pw")));
        QCOMPARE(clock.nextDueIn(), 1000);
        QVERIFY(dialer->requests.isEmpty());
    }

    void tokenGateRefuses()
    {
        LiveServer server;
        QVERIFY(server.listen());
        // Lends its clock; its own socket is never started. The socket under test is built below,
        // because the Harness does not set the allowsToken hook.
        Harness h(server.baseUrl());
        LiveSocket::Hooks hooks;
        // The gate says yes only when fresh is false, so the refusal expected below depends on the
        // attempt asking with fresh set to true.
        hooks.allowsToken = [](QUrl, bool fresh) -> QCoro::Task<bool> { co_return !fresh; };
        LiveSocket socket(LiveSocket::webSocketURL(server.baseUrl()), std::make_shared<DirectSocketDialer>(h.clock),
            20'000, hooks, h.clock);
        socket.start();
        // Read straight after start() with no wait in between: the hook finishes without
        // suspending, so both states must already be queued when start() returns.
        auto first = socket.connection().tryNext();
        auto second = socket.connection().tryNext();
        QVERIFY(first && second);
        QCOMPARE(*first, ConnectionState::connecting());
        QVERIFY(isNetworkError(second->error, NetworkError::CannotConnectToHost));
        QCOMPARE(h.clock.nextDueIn(), 1000);
        QCOMPARE(server.upgradeCount(), 0);
    }

    void onlineDropResetsBackoff()
    {
        LiveServer server;
        QVERIFY(server.listen());
        Harness h(server.baseUrl());
        h.socket->start();
        QVERIFY(LiveServer::waitFor([&] { return server.openSocketCount() == 1; }));
        server.sendText("{}");
        QVERIFY(h.waitForCount(Kind::Online, 1));
        // Keeps the connection up long enough to count as stable. Without this the drop would
        // continue the growing backoff, as closeRightAfterHelloBacksOff shows.
        h.clock.advance(LiveSocket::kStableOnlineMs);

        // A token change while online is remembered for the wait after it.
        DeviceTokenEvents::instance().postDidChange();
        server.dropSockets();
        QVERIFY(h.waitForCount(Kind::Offline, 1));
        QVERIFY(h.waitForCount(Kind::Connecting, 2));
        QCOMPARE(h.connectingAt.at(1), h.connectingAt.at(0) + LiveSocket::kStableOnlineMs); // no wait
        QVERIFY(LiveServer::waitFor([&] { return server.openSocketCount() == 1; }));
        server.sendText("{}");
        QVERIFY(h.waitForCount(Kind::Online, 2));
        // The remembered token change was used up by the reconnect above, so the next drop has to
        // wait again.
        h.clock.advance(LiveSocket::kStableOnlineMs);

        // Set before the drop so that the retry is sure to meet the refusal. The drop of a stable
        // connection gives a wait of 1000, and the refused retry then raises it to 2000.
        server.setRefuseSockets(503);
        server.dropSockets();
        QVERIFY(h.waitForCount(Kind::Offline, 2));
        QCOMPARE(h.clock.nextDueIn(), 1000);
        h.clock.advance(1000);
        QVERIFY(h.waitForCount(Kind::Offline, 3));
        QCOMPARE(h.clock.nextDueIn(), 2000);
        // One true for each of the two connections that came online. The 503 adds no entry, since
        // it says nothing about whether the device is authorized.
        QCOMPARE(h.authorizations, (QList<bool> { true, true }));
    }

    // A server whose frame is refused right after its hello (one above the
    // size limit, or text that is not UTF-8) is dialled with the growing
    // backoff, not every second.
    void refusedFrameAfterHelloBacksOff_data()
    {
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<int>("closeCode");
        QTest::newRow("too large") << true << 1009;
        QTest::newRow("invalid text") << false << 1007;
    }
    void refusedFrameAfterHelloBacksOff()
    {
        QFETCH(bool, tooLarge);
        QFETCH(int, closeCode);
        LiveServer server;
        QVERIFY(server.listen());
        // Sends both messages as soon as a socket opens, so every reconnect runs into the same
        // refusal. No virtual time passes between hello and close, and the connection never
        // becomes stable.
        connect(&server, &LiveServer::socketOpened, &server, [&] {
            server.sendText(R"({"type":"hello"})");
            // The first case is exactly one byte above the limit. In the second, 0xff is a byte
            // that cannot occur in UTF-8 at all.
            if (tooLarge)
                server.sendBinary(QByteArray(LiveSocket::kMaximumMessageSize + 1, 'x'));
            else
                server.sendText("\xff\xfe not text");
        });
        Harness h(server.baseUrl());
        h.socket->start();
        const QList<qint64> expected { 1000, 2000, 4000 };
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY(h.waitForCount(Kind::Online, i + 1));
            QVERIFY(h.waitForCount(Kind::Offline, i + 1));
            // The client's Offline state can come before the server has read the close frame, so
            // the code is awaited separately. The exact size also shows that one connection sends
            // one close code.
            QVERIFY(LiveServer::waitFor([&] { return server.clientCloseCodes().size() == i + 1; }));
            QCOMPARE(server.clientCloseCodes().last(), closeCode);
            QCOMPARE(h.clock.nextDueIn(), expected.at(i));
            h.clock.advance(expected.at(i));
        }
        // One hello for each of the three connections: the refused message is never handed to the
        // frame handler, not even in part.
        QCOMPARE(h.frames, QList<QByteArray>(3, R"({"type":"hello"})"));
    }

    // A server that sends its hello and closes at once (here with 4000) is
    // dialled with the growing backoff; once a connection stays up a while,
    // its end starts the backoff again.
    void closeRightAfterHelloBacksOff()
    {
        LiveServer server;
        QVERIFY(server.listen());
        bool closeAtOnce = true;
        connect(&server, &LiveServer::socketOpened, &server, [&] {
            server.sendText(R"({"type":"hello"})");
            if (closeAtOnce)
                server.closeSockets(4000, "going");
        });
        Harness h(server.baseUrl());
        h.socket->start();
        const QList<qint64> expected { 1000, 2000, 4000, 8000 };
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY(h.waitForCount(Kind::Online, i + 1));
            QVERIFY(h.waitForCount(Kind::Offline, i + 1));
            QCOMPARE(h.clock.nextDueIn(), expected.at(i));
            // Switched before the advance that starts the fifth attempt, so that its connection is
            // the first one the server leaves open.
            if (i + 1 == expected.size())
                closeAtOnce = false;
            h.clock.advance(expected.at(i));
        }
        QVERIFY(h.waitForCount(Kind::Online, expected.size() + 1));
        QVERIFY(LiveServer::waitFor([&] { return server.openSocketCount() == 1; }));
        h.clock.advance(LiveSocket::kStableOnlineMs);
        server.closeSockets(4000, "going");
        QVERIFY(h.waitForCount(Kind::Offline, expected.size() + 1));
        // The fifth connection was stable, so its end gives 1000 again. Had the backoff gone on
        // growing, the wait after 8000 would be 15000.
        QCOMPARE(h.clock.nextDueIn(), 1000);
    }

    void refusedDevice_data()
    {
        QTest::addColumn<bool>("closeWith4401");
        QTest::newRow("HTTP 401") << false;
        QTest::newRow("close code 4401") << true;
    }
    // Covers both ways a server can turn a device away: in the handshake, because the token does
    // not match, or by a close code after the connection has been online. Both must log the same
    // message and report false once.
    void refusedDevice()
    {
        QFETCH(bool, closeWith4401);
        LiveServer server;
        QVERIFY(server.listen());
        server.setToken("good");
        Harness h(server.baseUrl());
        if (!closeWith4401)
            h.token = QStringLiteral("stale");
        h.socket->start();
        if (closeWith4401) {
            QVERIFY(LiveServer::waitFor([&] { return server.openSocketCount() == 1; }));
            server.sendText("{}");
            QVERIFY(h.waitForCount(Kind::Online, 1));
            server.closeSockets(4401, "not paired");
        }
        // Announced before waitForCount() runs the event loop, which is where the refusal arrives
        // and gets logged.
        QTest::ignoreMessage(QtInfoMsg, "The server refused this device: not paired");
        QVERIFY(h.waitForCount(Kind::Offline, 1));
        // Counts the false entries instead of comparing the list, because with close code 4401 the
        // first frame has already reported true.
        QCOMPARE(h.authorizations.count(false), 1);
        if (!closeWith4401) {
            // One attempt is one handshake: the status comes from it, never
            // from a repeat that could open a session nobody reads.
            QCOMPARE(server.upgradeCount(), 1);
            QVERIFY(isNetworkError(h.last().error, NetworkError::BadServerResponse));
            // Every refused attempt reports again.
            h.clock.advance(1000);
            QTest::ignoreMessage(QtInfoMsg, "The server refused this device: not paired");
            QVERIFY(h.waitForCount(Kind::Offline, 2));
            QCOMPARE(h.authorizations, (QList<bool> { false, false }));
            QCOMPARE(server.upgradeCount(), 2);
        }
    }

    // Pings go out every 20 s and a pong has 10 s to arrive. From the start of the connection,
    // pings fall at 20, 40, 70, 90 and 120 s: after a missed pong, the 20 s run from the end of
    // the timeout. The second pong is missed and the third arrives; the fourth and fifth are
    // missed, which ends the connection at 130 s.
    void pongTimeouts()
    {
        LiveServer server;
        QVERIFY(server.listen());
        Harness h(server.baseUrl());
        h.socket->start();
        QVERIFY(LiveServer::waitFor([&] { return server.openSocketCount() == 1; }));
        server.sendText("{}");
        QVERIFY(h.waitForCount(Kind::Online, 1));

        // A good pong, then one missed pong is tolerated, then a good one.
        h.clock.advance(20'000);
        QVERIFY(LiveServer::waitFor([&] { return server.pingCount() == 1; }));
        // While a pong is awaited, the next due timer is the 10 s timeout. A value of 20'000
        // therefore shows that the pong was handled and the next ping planned; advancing before
        // that would run into the timeout instead.
        const bool planned = LiveServer::waitFor([&] { return h.clock.nextDueIn() == 20'000; }); // pong came
        QVERIFY2(planned,
            qPrintable(QStringLiteral("next %1 states %2 last %3")
                           .arg(h.clock.nextDueIn())
                           .arg(h.states.size())
                           .arg(int(h.last().kind))));
        // Must be set before the advance that sends the ping, or the server could still answer it.
        server.setAnswerPings(false);
        h.clock.advance(20'000);
        QVERIFY(LiveServer::waitFor([&] { return server.pingCount() == 2; }));
        h.clock.advance(10'000);
        QCOMPARE(h.last().kind, Kind::Online);
        server.setAnswerPings(true);
        h.clock.advance(20'000);
        QVERIFY(LiveServer::waitFor([&] { return server.pingCount() == 3; }));
        // This pong also clears the miss before it. Otherwise the next single miss would count as
        // the second in a row and end the connection too early.
        QVERIFY(LiveServer::waitFor([&] { return h.clock.nextDueIn() == 20'000; }));
        QCOMPARE(h.last().kind, Kind::Online);

        // Two missed pongs in a row end the connection with a timeout.
        server.setAnswerPings(false);
        h.clock.advance(20'000);
        QVERIFY(LiveServer::waitFor([&] { return server.pingCount() == 4; }));
        h.clock.advance(10'000);
        h.clock.advance(20'000);
        QVERIFY(LiveServer::waitFor([&] { return server.pingCount() == 5; }));
        // The 0.00 s is how long the last pong took, not how long ago it came: that pong arrived
        // 60 s earlier, but no virtual time passed between its ping and its arrival.
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression("^Connection ended: NetworkError -1001 .*, last pong 0.00 s$"));
        h.clock.advance(10'000);
        QVERIFY(h.waitForCount(Kind::Offline, 1));
        QVERIFY(isNetworkError(h.last().error, NetworkError::TimedOut));
    }

    void pongHandlerCalledTwice()
    {
        VirtualClock clock;
        SocketCompletion handler;
        // The sender passed to ping() only stores the completion, so no pong arrives and the 10 s
        // timeout ends the task. QCoro tasks start running at once, so the handler is stored
        // before the clock advances.
        auto task = LiveSocket::ping(
            clock, [&](SocketCompletion pong) { handler = std::move(pong); }, 10'000);
        clock.advance(10'000);
        QVERIFY(isNetworkError(failureOf(std::move(task)), NetworkError::TimedOut));
        QTest::ignoreMessage(QtInfoMsg, "Pong handler called again, ignored: no error");
        // The timeout has already settled the task, so this late pong must be ignored and logged
        // rather than complete it again. A null exception pointer means success, which the log
        // shows as "no error".
        handler(nullptr);
    }

    void endedMessages_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("description");
        // A QVariant, so that a row can leave the value out: an invalid one becomes nullopt below
        // and prints as "none", which differs from a pong that took 0 ms.
        QTest::addColumn<QVariant>("lastPong");
        QTest::addColumn<QString>("text");
        // An empty description makes the error fall back to its standard text for the code, which
        // is what appears in the brackets.
        QTest::newRow("none") << "ws://h/ws" << QString() << QVariant()
                              << "Connection ended: NetworkError -1005 (The network connection was lost.), "
                                 "server ws://h/ws, last pong none";
        QTest::newRow("1.234 s") << "ws://h/ws" << QString() << QVariant(1234)
                                 << "Connection ended: NetworkError -1005 (The network connection "
                                    "was lost.), server ws://h/ws, last pong 1.23 s";
        // Credentials in the address appear nowhere, also not where the error
        // text quotes the address.
        QTest::newRow("user and password") << "ws://ann:s%3Fcret@h/ws"
                                           << "Failed at ws://ann:s%3Fcret@h/ws" << QVariant()
                                           << "Connection ended: NetworkError -1005 (Failed at "
                                              "ws://h/ws), server ws://h/ws, last pong none";
    }
    void endedMessages()
    {
        QFETCH(QString, url);
        QFETCH(QString, description);
        QFETCH(QVariant, lastPong);
        QFETCH(QString, text);
        // The message function takes an exception pointer, the same form in which the connection
        // states carry their error.
        const auto error = std::make_exception_ptr(NetworkError(NetworkError::NetworkConnectionLost, description));
        QCOMPARE(LiveSocket::connectionEndedMessage(error, QUrl(url),
                     lastPong.isValid() ? std::optional<qint64>(lastPong.toLongLong()) : std::nullopt),
            text);
    }
};

HALVERY_TEST(LiveSocketTest);
#include "tst_livesocket.moc"
