// The relay transports end to end: the real server client and socket client
// over a relay channel to the test server endpoint.

#include "RelayFixture.h"
#include "net/Cancellation.h"
#include "net/NetworkError.h"
#include "net/api/ServerClient.h"
#include "net/relay/RelayChannels.h"
#include "net/relay/RelayHTTPTransport.h"
#include "net/relay/RelaySocketDialer.h"
#include "net/socket/SocketClient.h"
#include "support/TestMain.h"

#include <QtCore/QThread>

using namespace halvery;
using namespace halvery::test;

namespace {
TestServerEndpoint::Reply jsonReply(QByteArray body, int status = 200)
{
    return { status, { { "content-type", "application/json" } }, std::move(body), false };
}
// An answer that leaves the stream open. Tests wait until its id shows up in heldStreams(), then
// let it time out, cancel it or finish it with endpoint.answer().
TestServerEndpoint::Reply held()
{
    TestServerEndpoint::Reply reply;
    reply.hold = true;
    return reply;
}
// The token is "tok" whatever the URL, which the handler of serverClientOverRelay() expects as
// "Bearer tok". The list is captured as a bare pointer, so a caller that passes one must keep it
// alive as long as the hooks.
ServerClient::Hooks hooks(QList<QUrl> *unauthorized = nullptr)
{
    ServerClient::Hooks h;
    h.token = [](QUrl) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); };
    h.onUnauthorized = [unauthorized](QUrl url) {
        if (unauthorized)
            unauthorized->append(url);
    };
    h.allowsToken = [](QUrl) -> QCoro::Task<bool> { co_return true; };
    return h;
}
// Gives nullopt when fn throws no NetworkError, so comparing the result with a code also fails
// when the call succeeds.
std::optional<NetworkError::Code> networkFailure(const std::function<void()> &fn)
{
    const auto e = thrown<NetworkError>(fn);
    return e ? std::optional(e->code()) : std::nullopt;
}
} // namespace

class RelayTransportsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wirePath_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        // Percent escapes stay as they are: a%20b goes out undecoded. The fragment is cut off,
        // while an empty query keeps its question mark, since /p? and /p are different targets.
        QTest::newRow("encoded, fragment dropped") << QUrl("https://h/a%20b?x=1#frag") << "/a%20b?x=1";
        QTest::newRow("no path") << QUrl("https://h") << "/";
        QTest::newRow("empty query kept") << QUrl("https://h/p?") << "/p?";
        QTest::newRow("no url") << QUrl() << "/";
        QTest::newRow("query") << QUrl("https://h:1/api/sessions?limit=20") << "/api/sessions?limit=20";
    }
    void wirePath()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QCOMPARE(RelayWire::path(url), path);
    }

    void wireHeadersAndResponse()
    {
        // The list comparison depends on order: names come out in lower case and sorted, although
        // Content-Type is given first here. Values keep their case.
        QCOMPARE(RelayWire::headers({ { "Content-Type", "a/b" }, { "Authorization", "Bearer x" }, { "X", "1" } }),
            HeaderList({ { "authorization", "Bearer x" }, { "content-type", "a/b" }, { "x", "1" } }));
        // Values of a repeated name are joined in the order they came, so "a" and "b" become "a,
        // b". The entry with a name but no value is dropped, and an empty URL is replaced by the
        // route's placeholder.
        const HTTPResponse r = RelayHTTPTransport::urlResponse(
            { 204, { { "set", "a" }, { "Other", "o" }, { "set", "b" }, { "bad" } } }, QUrl());
        QCOMPARE(r.status, 204);
        QCOMPARE(r.url, RelayRoute::placeholderURL());
        QCOMPARE(r.headers, (HTTPHeaders { { "set", "a, b" }, { "Other", "o" } }));
    }

    void serverClientOverRelay()
    {
        RelayFixture f;
        // The path is checked before the token, so /api/other gives 404 with or without one. On
        // /api/sessions a missing or wrong token gives 401, which would make the first perform()
        // fail.
        f.endpoint.handler = [](const TestServerEndpoint::Request &r) {
            if (r.path != QLatin1String("/api/sessions"))
                return jsonReply("{\"error\":\"nope\"}", 404);
            for (const QStringList &h : r.headers) {
                if (h[0] == QLatin1String("authorization") && h[1] == QLatin1String("Bearer tok"))
                    return jsonReply("[{\"id\":\"s1\"}]");
            }
            return jsonReply("{\"error\":\"no token\"}", 401);
        };
        const QUrl base = f.endpoint.route().syntheticURL();
        // Both transports run over the same channel and differ in their time limit alone, 15 and
        // 300 seconds.
        auto client = ServerClient::create(base, std::make_shared<RelayHTTPTransport>(f.channel, 15'000, f.clock),
            std::make_shared<RelayHTTPTransport>(f.channel, 300'000, f.clock), hooks());
        auto request
            = await(client->request(ServerClient::Method::Get, { QStringLiteral("api"), QStringLiteral("sessions") }));
        QCOMPARE(await(client->perform(request)), QByteArray("[{\"id\":\"s1\"}]"));
        QCOMPARE(f.endpoint.requests().last().method, QStringLiteral("GET"));

        // A server error passes through as the server's status.
        auto other
            = await(client->request(ServerClient::Method::Get, { QStringLiteral("api"), QStringLiteral("other") }));
        const auto error = thrown<ServerError>([&] { (void)await(client->perform(other)); });
        QVERIFY(error);
        QCOMPARE(error->status(), 404);
    }

    // Refusals of the relay become the statuses a direct server would give.
    void madeUpAnswers_data()
    {
        QTest::addColumn<int>("closeCode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("unknown device") << 4030 << 401 << QByteArray("{\"error\":\"device not paired\"}");
        QTest::newRow("needs update") << 4033 << 426
                                      << QByteArray("{\"error\":\"Update the app to connect to this computer\"}");
        QTest::newRow("pairing expired") << 4031 << 0 << QByteArray();
    }
    void madeUpAnswers()
    {
        QFETCH(int, closeCode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        RelayFixture f;
        // The endpoint closes instead of finishing the handshake, so no handler is set: the status
        // and body compared below are produced on the client's side.
        f.endpoint.handshake = TestServerEndpoint::Handshake::CloseWithCode;
        f.endpoint.closeCode = closeCode;
        RelayHTTPTransport transport(f.channel, 15'000, f.clock);
        HTTPRequest request;
        request.url = QUrl("https://x.relay.halvery.invalid/api/sessions");
        // Status 0 in the table means no reply at all. Close code 4031 has no matching HTTP status
        // here and surfaces as a connection error.
        if (status == 0) {
            QCOMPARE(networkFailure([&] { (void)await(transport.data(request)); }), NetworkError::CannotConnectToHost);
            return;
        }
        const HTTPReply reply = await(transport.data(request));
        QCOMPARE(reply.response.status, status);
        QCOMPARE(reply.data, body);
        QCOMPARE(reply.response.header("content-type"), QByteArray("application/json"));
        // A made-up reply carries the URL that was asked for, as a reply from a real server would.
        QCOMPARE(reply.response.url, request.url);
    }

    void timeoutResetsTheStream()
    {
        RelayFixture f;
        f.endpoint.handler = [](const TestServerEndpoint::Request &) { return held(); };
        RelayHTTPTransport transport(f.channel, 15'000, f.clock);
        auto call = start(transport.data(HTTPRequest { QUrl("https://h/slow") }));
        // Time moves only after the endpoint holds the stream. Otherwise the limit could run out
        // before there is a stream whose reset can be seen.
        f.until([&] { return f.endpoint.heldStreams().size() == 1; });
        // One millisecond short of the limit the call must still be running; the next step makes
        // it 15,000 and ends it.
        f.clock.advance(14'999);
        QVERIFY(!call->done);
        f.clock.advance(1);
        QCOMPARE(networkFailure([&] { (void)result(call); }), NetworkError::TimedOut);
        // The call fails locally first and the reset still has to travel to the endpoint, hence
        // the wait. The request frame has already arrived, so last() has something to return.
        f.until([&] {
            const auto *r = f.endpoint.framesReceived().last().as<frame::Reset>();
            return r && r->code == ChannelResetCode::cancelled;
        });
        QCOMPARE(transport.inFlight(), 0);
    }

    // A caller that gives up ends its call at once and the stream is reset
    // with "cancelled", instead of staying open until the time limit.
    void cancellingResetsTheStream_data()
    {
        QTest::addColumn<bool>("beforeTheStreamOpens");
        QTest::newRow("while the answer is awaited") << false;
        QTest::newRow("before the stream opens") << true;
    }
    void cancellingResetsTheStream()
    {
        QFETCH(bool, beforeTheStreamOpens);
        RelayFixture f;
        f.endpoint.handler = [](const TestServerEndpoint::Request &) { return held(); };
        auto transport = std::make_shared<RelayHTTPTransport>(f.channel, 300'000, f.clock);
        // The same transport fills both places, so inFlight() counts the call whichever of the two
        // the client picks.
        auto client = ServerClient::create(f.endpoint.route().syntheticURL(), transport, transport, hooks());
        HTTPRequest request = await(client->request(ServerClient::Method::Get, { "api", "slow" }));
        // The token is kept in the request, and the copy held here is what cancels the call after
        // the request has been handed to perform().
        request.cancellation = Cancellation::make();
        auto call = start(client->perform(request));
        // The call is counted before its stream reaches the endpoint. The second row cancels at
        // this point, the first one waits until the endpoint holds the stream.
        f.until([&] { return transport->inFlight() == 1; });
        if (!beforeTheStreamOpens)
            f.until([&] { return f.endpoint.heldStreams().size() == 1; });
        request.cancellation->cancel();
        // Through the client a cancelled call ends with CancelledError, not with a NetworkError
        // that could be taken for a failed connection.
        QVERIFY(thrown<CancelledError>([&] { (void)result(call); }));
        QCOMPARE(transport->inFlight(), 0);
        // Expected in both rows: a call cancelled early must not leave a stream open at the
        // endpoint either.
        f.until([&] {
            return f.received<frame::Reset>([](const auto &r) { return r.code == ChannelResetCode::cancelled; });
        });
        // The clock never moved, so the 300 second limit cannot be what ended the call.
        QCOMPARE(f.clock.monotonicMs(), qint64(0));
    }

    // A reply over the caller's limit is refused, announced or not: the
    // stream is reset with too_large and nothing more is held.
    void largeRepliesAreRefused_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("length announced") << true;
        QTest::newRow("length not announced") << false;
    }
    void largeRepliesAreRefused()
    {
        QFETCH(bool, announced);
        RelayFixture f;
        f.endpoint.handler = [announced](const TestServerEndpoint::Request &r) {
            if (r.path == QLatin1String("/small"))
                return jsonReply("{}");
            // 2 MiB, or 2,097,152 bytes, against a cap of 1,048,576. With the header the size is
            // known before the body; without it the excess shows only as bytes come in.
            TestServerEndpoint::Reply reply = jsonReply(QByteArray(2 * 1024 * 1024, 'x'));
            if (announced)
                reply.headers.append(QStringList { "Content-Length", "2097152" });
            return reply;
        };
        RelayHTTPTransport transport(f.channel, 15'000, f.clock);
        HTTPRequest request { QUrl("https://h/big") };
        request.maximumReplySize = 1024 * 1024;
        QCOMPARE(networkFailure([&] { (void)await(transport.data(request)); }), NetworkError::DataLengthExceedsMaximum);
        f.until([&] {
            return f.received<frame::Reset>([](const auto &r) { return r.code == ChannelResetCode::tooLarge; });
        });
        // The channel carries on.
        QCOMPARE(await(transport.data(HTTPRequest { QUrl("https://h/small") })).data, QByteArray("{}"));
    }

    void invalidateLetsRunningCallsFinish()
    {
        RelayFixture f;
        f.endpoint.handler = [](const TestServerEndpoint::Request &) { return held(); };
        RelayHTTPTransport transport(f.channel, 15'000, f.clock);
        auto one = start(transport.data(HTTPRequest { QUrl("https://h/1") }));
        auto two = start(transport.data(HTTPRequest { QUrl("https://h/2") }));
        // Both calls have to be under way before invalidate(), because a call started after it is
        // refused with Cancelled, as the third one shows.
        f.until([&] { return f.endpoint.heldStreams().size() == 2; });
        transport.invalidate();
        QCOMPARE(networkFailure([&] { (void)await(transport.data(HTTPRequest { QUrl("https://h/3") })); }),
            NetworkError::Cancelled);
        for (quint32 id : f.endpoint.heldStreams())
            f.endpoint.answer(id, jsonReply("{}"));
        QCOMPARE(result(one).response.status, 200);
        QCOMPARE(result(two).response.status, 200);
        // The channel is let go once the last running call has finished. Dropping it inside
        // invalidate() would cut off the two calls that are still waiting.
        QVERIFY(!transport.holdsChannel());
    }

    void liveSocketOverRelay()
    {
        RelayFixture f;
        auto client = std::make_unique<SocketClient>(f.endpoint.route().syntheticURL(),
            std::make_shared<RelaySocketDialer>(f.channel), 20'000, LiveSocket::Hooks {}, f.clock);
        client->start();
        // Waits for a first frame because start() returns before the tunnel's opening has reached
        // the endpoint.
        f.until([&] { return f.endpoint.framesReceived().size() >= 1; });
        const auto *open = f.endpoint.framesReceived().first().as<frame::WsOpen>();
        QVERIFY(open);
        QCOMPARE(open->path, QStringLiteral("/ws"));
        f.endpoint.sendWebSocketText(QStringLiteral("{\"type\":\"something.new\"}"));
        // The client is passed as an argument because a coroutine copies its parameters into its
        // own frame, while captures stay behind in the lambda object.
        auto message = await([](SocketClient *c) -> QCoro::Task<std::optional<ServerToApp>> {
            co_return co_await c->messages().next();
        }(client.get()));
        QVERIFY(message);
        // Tried again until send() returns true, so a refusal while the socket is still coming up
        // does not fail the test. The loop stops at the first send that is accepted.
        f.until([&] {
            return client->send(AppToServer { AppToServer::Subscribe { QStringLiteral("s1"), std::nullopt } });
        });
        f.until([&] { return !f.endpoint.webSocketTexts().isEmpty(); });
        QVERIFY(f.endpoint.webSocketTexts().first().contains(QLatin1String("\"subscribe\"")));
        client->stop();
        client.reset();
    }

    // A relay that dies under the channel (its socket reset) while the
    // client is busy: the sends that follow end the live socket with no time
    // passing on the clock (no ping decides it), and the attempt after the
    // first back-off opens a new tunnel.
    void liveSocketEndsWhenTheRelayResets()
    {
        RelayFixture f;
        auto client = std::make_unique<SocketClient>(f.endpoint.route().syntheticURL(),
            std::make_shared<RelaySocketDialer>(f.channel), 20'000, LiveSocket::Hooks {}, f.clock);
        // The endpoint's frame list goes on across connections, so a count of 2 means one tunnel
        // before the reset and one after it.
        const auto opens = [&] {
            int n = 0;
            for (const ChannelFrame &frame : f.endpoint.framesReceived())
                n += frame.as<frame::WsOpen>() ? 1 : 0;
            return n;
        };
        client->start();
        f.until([&] { return opens() == 1; });
        f.endpoint.sendWebSocketText(QStringLiteral("{\"type\":\"something.new\"}"));
        f.until([&] { return client->live().isOnline(); });

        f.relay.resetPhone(f.roomId);
        // Sleeping blocks this thread's event loop, so the reset lies unhandled when the two sends
        // are made and the client still takes itself for connected.
        QThread::msleep(50); // the client's thread is busy while the reset arrives
        // The results are ignored on purpose: a send may be accepted before the loss is noticed.
        // What counts is that the client goes offline afterwards.
        for (int i = 0; i < 2; ++i)
            (void)client->send(AppToServer { AppToServer::Subscribe { QStringLiteral("s1"), std::nullopt } });
        f.until([&] { return !client->live().isOnline(); });

        // This is the first time the clock moves in this test, and by exactly the delay for
        // attempt 0, so the second tunnel must not need more than that.
        f.clock.advance(LiveSocket::backoffDelayMs(0));
        f.until([&] { return opens() == 2; });
        f.endpoint.sendWebSocketText(QStringLiteral("{\"type\":\"something.new\"}"));
        f.until([&] { return client->live().isOnline(); });
        client->stop();
        client.reset();
    }

    void socketConnectionEdges()
    {
        RelayFixture f;
        RelaySocketDialer dialer(f.channel);
        HTTPRequest request { QUrl("wss://h/ws?x=1") };
        request.setHeader("Authorization", "Bearer t");
        // The cast gives access to head(), which already holds the path and headers before
        // anything has been sent.
        auto connection = std::static_pointer_cast<RelaySocketConnection>(dialer.connection(request));
        QCOMPARE(connection->head().path, QStringLiteral("/ws?x=1"));
        QCOMPARE(connection->head().headers, HeaderList({ { "authorization", "Bearer t" } }));

        // Sends before resume fail; sends made before the tunnel opens go out
        // after it, in the order they were made.
        QList<int> results;
        // Records n for a send that worked and -n for one that failed, so a single list shows both
        // the outcome and the order of the callbacks.
        auto record = [&](int n) { return [&results, n](std::exception_ptr e) { results.append(e ? -n : n); }; };
        connection->send(SocketMessage::text("early"), record(1));
        f.until([&] { return results.size() == 1; });
        QCOMPARE(results, QList<int> { -1 });
        connection->resume();
        // A second resume() must not open another tunnel. The stream ids further down depend on
        // it: this connection has 1, the refused one 2 and the cancelled one 3.
        connection->resume();
        for (int i = 2; i <= 6; ++i)
            connection->send(SocketMessage::text(QByteArray::number(i)), record(i));
        // These two bytes are not valid UTF-8, so the send fails with -7 and nothing reaches the
        // endpoint. The next binary message is valid UTF-8 and arrives as text.
        connection->send(SocketMessage::binary("\xff\xfe"), record(7));
        connection->send(SocketMessage::binary("bin"), record(8));
        f.until([&] { return results.size() == 8; });
        QCOMPARE(results, (QList<int> { -1, 2, 3, 4, 5, 6, -7, 8 }));
        f.until([&] { return f.endpoint.webSocketTexts().size() == 6; });
        QCOMPARE(f.endpoint.webSocketTexts(), (QStringList { "2", "3", "4", "5", "6", "bin" }));
        QCOMPARE(connection->response()->status, 101);

        bool pong = false;
        // The callback runs inside sendPing() itself: pong is checked on the next line with no
        // event loop in between.
        connection->sendPing([&](std::exception_ptr e) { pong = !e; });
        QVERIFY(pong);

        // The server closes without a code: 1006, and receive fails.
        f.endpoint.sendFrame(frame::WsClose { 1, 1000, QString() });
        // Even a close with code 1000 makes receive() throw, and closeCode() then returns the
        // number that came in the frame.
        const auto end = networkFailure([&] { (void)await(connection->receive()); });
        QCOMPARE(end, NetworkError::NetworkConnectionLost);
        QCOMPARE(connection->closeCode(), 1000);

        // A refused upgrade.
        f.endpoint.webSocketStatus = 403;
        auto refused = dialer.connection(request);
        refused->resume();
        QCOMPARE(networkFailure([&] { (void)await(refused->receive()); }), NetworkError::BadServerResponse);
        // The status of the refusal stays readable after receive() has failed, so a caller can
        // tell a 403 from a lost connection.
        QCOMPARE(refused->response()->status, 403);
        // pong is still true from the first ping, so the false below shows that this callback ran,
        // at once and with an error.
        refused->sendPing([&](std::exception_ptr e) { pong = !e; });
        QVERIFY(!pong);

        // Cancel closes the tunnel once, with the code clamped.
        f.endpoint.webSocketStatus = 101;
        auto cancelled = dialer.connection(request);
        cancelled->resume();
        // The tunnel has to be open before the cancel, or there would be no stream on which to
        // send a close frame.
        f.until([&] { return cancelled->response().has_value(); });
        // A close code has 16 bits on the wire, so 70000 is sent as 65535. The second cancel()
        // must add no frame of its own.
        cancelled->cancel(70000, "bye");
        cancelled->cancel(1000);
        QCOMPARE(networkFailure([&] { (void)await(cancelled->receive()); }), NetworkError::Cancelled);
        f.until([&] {
            // A close on stream 3 with the clamped code adds 1 and one with another code adds 100.
            // If the second cancel() had sent its 1000 as well, the sum would be 101.
            int closes = 0;
            for (const ChannelFrame &fr : f.endpoint.framesReceived()) {
                if (const auto *c = fr.as<frame::WsClose>(); c && c->streamID == 3)
                    closes += c->code == 65535 ? 1 : 100;
            }
            return closes == 1;
        });
    }

    // The connection's message limit holds through the tunnel: a larger
    // message closes it with 1009, which the socket client reads as a
    // refused frame.
    void socketMessageLimit()
    {
        RelayFixture f;
        RelaySocketDialer dialer(f.channel);
        auto connection = dialer.connection(HTTPRequest { QUrl("wss://h/ws") });
        connection->setMaximumMessageSize(1024 * 1024);
        connection->resume();
        f.until([&] { return connection->response().has_value(); });
        f.endpoint.sendWebSocketText(QStringLiteral("small"));
        QCOMPARE(await(connection->receive()).data, QByteArray("small"));
        // One character over the limit, each a single byte in UTF-8. The small message before it
        // shows that the limit lets ordinary ones through.
        f.endpoint.sendWebSocketText(QString(1024 * 1024 + 1, u'x'));
        QCOMPARE(networkFailure([&] { (void)await(connection->receive()); }), NetworkError::NetworkConnectionLost);
        QCOMPARE(connection->closeCode(), 1009);
        QVERIFY(LiveSocket::isRefusedFrameClose(connection->closeCode()));
    }

    void unknownDeviceSocket()
    {
        RelayFixture f;
        // The list now holds just a freshly made key, so the phone key of the fixture is unknown
        // to the endpoint.
        f.endpoint.knownDevices = { NoiseIK::PrivateKey::generate().publicKey() };
        RelaySocketDialer dialer(f.channel);
        auto connection = dialer.connection(HTTPRequest { QUrl("wss://h/ws") });
        connection->resume();
        QCOMPARE(networkFailure([&] { (void)await(connection->receive()); }), NetworkError::CannotConnectToHost);
        // receive() reports a plain connection failure; the 401 in response() is what tells an
        // unpaired device from an unreachable host.
        QCOMPARE(connection->response()->status, 401);
    }

    void registry()
    {
        RelayFixture f;
        MemorySecretStore secrets;
        KeychainRelayKeyStorage storage(secrets);
        RelayChannels channels(storage, QtRelaySocket::factory(f.clock), f.clock);
        const RelayRoute route = f.endpoint.route();
        // With no key stored for the room there is nothing to shake hands with: the answer is null
        // and no entry is left behind.
        QCOMPARE(await(channels.channel(route)), nullptr);
        QCOMPARE(channels.registered(route.roomId), nullptr);
        await(storage.write(f.phoneKey.raw(), route.roomId));
        auto first = await(channels.channel(route));
        QVERIFY(first);
        // Channels are registered by room id. The same room under another host gives back the
        // existing channel, although nothing need listen at that address.
        RelayRoute otherHost = route;
        otherHost.host = QStringLiteral("127.0.0.1:1");
        QCOMPARE(await(channels.channel(otherHost)), first);

        // Opened first, so that isOpen() turning false below can show the effect of adopt().
        await(first->open());
        auto adopted = channels.makeChannel(route, { f.phoneKey, std::nullopt });
        channels.adopt(adopted, route);
        f.until([&] { return !first->isOpen(); }); // the replaced one is suspended
        // Adopting the channel that is already registered must leave it in place and not treat it
        // as its own predecessor.
        channels.adopt(adopted, route);
        // While a room is listed in repairing, drop() leaves its channel alone. Once the set is
        // cleared, the same call removes it.
        channels.repairing.insert(route.roomId);
        channels.drop(route.roomId);
        QCOMPARE(channels.registered(route.roomId), adopted);
        channels.repairing.clear();
        channels.drop(route.roomId);
        QCOMPARE(channels.registered(route.roomId), nullptr);
        // Dropping a room that was never registered has to pass without effect.
        channels.drop(QStringLiteral("unknown"));
    }
};

HALVERY_TEST(RelayTransportsTest);
#include "tst_relaytransports.moc"
