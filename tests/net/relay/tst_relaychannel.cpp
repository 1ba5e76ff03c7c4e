#include "RelayFixture.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;
using namespace halvery::frame;
using Kind = RelayChannelError::Kind;

Q_DECLARE_METATYPE(halvery::RelayChannelError::Kind)

namespace {
TestServerEndpoint::Reply json(QByteArray body, int status = 200)
{
    return { status, { { "content-type", "application/json" } }, std::move(body), false };
}
} // namespace

class RelayChannelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestOverChannel()
    {
        RelayFixture f;
        f.endpoint.handler = [](const TestServerEndpoint::Request &r) {
            return json("{\"path\":\"" + r.path.toUtf8() + "\",\"n\":" + QByteArray::number(r.body.size()) + "}");
        };
        // Two concurrent opens share one socket and one handshake.
        auto a = start(f.channel->open());
        auto b = start(f.channel->open());
        result(a);
        result(b);
        QCOMPARE(f.relay.phoneConnections(), 1);
        QCOMPARE(f.endpoint.handshakes(), 1);
        QCOMPARE(f.endpoint.lastMessage1Payload(), QByteArray("{\"versions\":[1]}"));

        const auto [head, body] = f.get(QStringLiteral("/api/sessions?limit=2"));
        QCOMPARE(head.status, 200);
        QCOMPARE(head.headers, HeaderList({ { "content-type", "application/json" } }));
        QCOMPARE(body, QByteArray("{\"path\":\"/api/sessions?limit=2\",\"n\":0}"));
        // An empty body goes as one request frame with fin.
        const auto *req = f.endpoint.framesReceived().first().as<frame::Request>();
        QVERIFY(req && req->fin && req->streamID == 1);

        // An open channel does not dial again; stream ids go on.
        const qint64 generation = f.channel->generation();
        (void)f.get(QStringLiteral("/b"));
        QCOMPARE(f.channel->generation(), generation);
        QCOMPARE(f.endpoint.requests().last().streamID, quint32(2));
        QCOMPARE(f.relay.phoneConnections(), 1);
    }

    // Large bodies are assembled in memory kept from the previous one once
    // its reader let go: a body still held is never written over, whether
    // the length was announced or not, and the frames of a burst all land.
    void largeBodiesKeepTheirBytes()
    {
        RelayFixture f;
        const auto pattern = [](char seed) {
            QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char(seed + i % 251);
            return bytes;
        };
        f.endpoint.handler = [&](const TestServerEndpoint::Request &r) {
            const QByteArray body = pattern(r.path.at(1).toLatin1());
            TestServerEndpoint::Reply reply { 200, {}, body, false };
            if (!r.path.endsWith(QLatin1String("unannounced")))
                reply.headers.append(QStringList { "content-length", QString::number(body.size()) });
            return reply;
        };
        const QByteArray first = f.get(QStringLiteral("/a")).second;
        QCOMPARE(first, pattern('a'));
        QByteArray second = f.get(QStringLiteral("/b")).second;
        QCOMPARE(first, pattern('a'));
        QCOMPARE(second, pattern('b'));
        const char *secondMemory = second.constData();
        second = QByteArray();
        const QByteArray third = f.get(QStringLiteral("/c")).second;
        QCOMPARE(third, pattern('c'));
        QCOMPARE(third.constData(), secondMemory); // reused, not fresh
        QCOMPARE(f.get(QStringLiteral("/dunannounced")).second, pattern('d'));
        QCOMPARE(first, pattern('a'));
        QCOMPARE(third, pattern('c'));
    }

    void pairingPayload()
    {
        RelayFixture f;
        f.channel = RelayChannel::create(
            f.endpoint.route(), { f.phoneKey, QStringLiteral("c2VjcmV0") }, QtRelaySocket::factory(f.clock), f.clock);
        await(f.channel->open());
        QCOMPARE(f.endpoint.lastMessage1Payload(), QByteArray(R"({"versions":[1],"pairingSecret":"c2VjcmV0"})"));
        f.channel->switchToDevice();
        f.channel->suspend();
        await(f.channel->open());
        QCOMPARE(f.endpoint.lastMessage1Payload(), QByteArray(R"({"versions":[1]})"));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("refusal"); // HTTP status of the upgrade, or close code, or 0
        QTest::addColumn<QByteArray>("message2");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("code");
        const QByteArray ok = "{\"version\":1,\"mode\":\"device\"}";
        QTest::newRow("503 mac offline") << 503 << ok << Kind::macOffline << 0;
        QTest::newRow("429 room full") << 429 << ok << Kind::roomFull << 0;
        QTest::newRow("4030") << 4030 << ok << Kind::unknownDevice << 0;
        QTest::newRow("4031") << 4031 << ok << Kind::pairingExpired << 0;
        QTest::newRow("4032") << 4032 << ok << Kind::pairingLocked << 0;
        QTest::newRow("4033") << 4033 << ok << Kind::needsUpdate << 0;
        QTest::newRow("4034") << 4034 << ok << Kind::badHandshake << 0;
        QTest::newRow("4001 other close") << 4001 << ok << Kind::closed << 4001;
        QTest::newRow("pairing mode accepted")
            << 0 << QByteArray("{\"version\":1,\"mode\":\"pairing\",\"x\":2}") << Kind::closed << -1;
        QTest::newRow("version 2") << 0 << QByteArray("{\"version\":2,\"mode\":\"device\"}") << Kind::badHandshake << 0;
        QTest::newRow("version text") << 0 << QByteArray("{\"version\":\"1\",\"mode\":\"device\"}")
                                      << Kind::badHandshake << 0;
        QTest::newRow("no mode") << 0 << QByteArray("{\"version\":1}") << Kind::badHandshake << 0;
        QTest::newRow("other mode") << 0 << QByteArray("{\"version\":1,\"mode\":\"x\"}") << Kind::badHandshake << 0;
        QTest::newRow("array") << 0 << QByteArray("[1]") << Kind::badHandshake << 0;
        QTest::newRow("not json") << 0 << QByteArray("\x01\x02") << Kind::badHandshake << 0;
    }
    void refusals()
    {
        QFETCH(int, refusal);
        QFETCH(QByteArray, message2);
        QFETCH(Kind, kind);
        QFETCH(int, code);
        RelayFixture f(refusal != 503);
        if (refusal == 429)
            f.relay.refuseNext = 429;
        if (refusal >= 4000) {
            f.endpoint.handshake = TestServerEndpoint::Handshake::CloseWithCode;
            f.endpoint.closeCode = refusal;
        }
        f.endpoint.message2Payload = message2;
        const auto error = channelError([&] { await(f.channel->open()); });
        if (code < 0) {
            QVERIFY(!error);
            return;
        }
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        QCOMPARE(error->code(), code);
        QVERIFY(!f.channel->isOpen());
    }

    void unknownDeviceFromKeyList()
    {
        RelayFixture f;
        f.endpoint.knownDevices = { NoiseIK::PrivateKey::generate().publicKey() };
        QCOMPARE(channelError([&] { await(f.channel->open()); })->kind(), Kind::unknownDevice);
        f.endpoint.knownDevices.append(f.phoneKey.publicKey());
        await(f.channel->open());
        QVERIFY(f.channel->isOpen());
    }

    // A route key that is not base64url: nothing is sent, the socket is
    // closed, and the failure is a channel error.
    void badRouteKey()
    {
        RelayFixture f;
        RelayRoute route = f.endpoint.route();
        route.serverKey = QStringLiteral("not a key");
        f.channel = RelayChannel::create(route, { f.phoneKey, std::nullopt }, QtRelaySocket::factory(f.clock), f.clock);
        QCOMPARE(channelError([&] { await(f.channel->open()); })->kind(), Kind::badHandshake);
        QTest::qWait(50); // loopback settles; the socket was closed while opening
        QVERIFY(!f.relay.hasPhone(f.roomId));
        QCOMPARE(f.endpoint.handshakes(), 0);
    }

    void handshakeDeadline()
    {
        RelayFixture f;
        f.endpoint.handshake = TestServerEndpoint::Handshake::Silent;
        auto opening = start(f.channel->open());
        f.until([&] { return f.endpoint.handshakes() == 1; });
        f.clock.advance(9'999);
        QVERIFY(!opening->done);
        f.clock.advance(1);
        QCOMPARE(channelError([&] { result(opening); })->kind(), Kind::timeout);
        f.until([&] { return !f.relay.hasPhone(f.roomId); });
        QCOMPARE(f.relay.lastPhoneCloseCode(), 1000);
        QCOMPARE(f.relay.lastPhoneCloseReason(), QStringLiteral("handshake failed"));
        // The next open dials a fresh socket.
        f.endpoint.handshake = TestServerEndpoint::Handshake::Answer;
        await(f.channel->open());
        QCOMPARE(f.relay.phoneConnections(), 2);
    }

    void suspendFailsPendingWork()
    {
        RelayFixture f;
        f.endpoint.handler = [](const TestServerEndpoint::Request &r) {
            TestServerEndpoint::Reply reply = json("{}");
            reply.hold = r.path == QLatin1String("/hold");
            return reply;
        };
        await(f.channel->open());
        auto held1 = start(f.channel->request({ "GET", "/hold", {} }, {}));
        auto held2 = start(f.channel->request({ "GET", "/hold", {} }, {}));
        f.until([&] { return f.endpoint.heldStreams().size() == 2; });
        f.channel->suspend();
        QCOMPARE(channelError([&] { result(held1); }), RelayChannelError::closed(1000));
        QCOMPARE(channelError([&] { result(held2); }), RelayChannelError::closed(1000));
        f.until([&] { return !f.relay.hasPhone(f.roomId); });
        QCOMPARE(f.relay.lastPhoneCloseReason(), QStringLiteral("suspended"));
        QCOMPARE(f.get(QStringLiteral("/next")).first.status, 200);
        QCOMPARE(f.relay.phoneConnections(), 2);
        QCOMPARE(f.endpoint.requests().last().streamID, quint32(1)); // ids restart per connection
    }

    // A flipped bit in a transport message fails the connection; nothing of
    // it decrypts afterwards and the next request reconnects. That holds for
    // a body opened straight into the response being assembled (announced
    // and large): the bytes opened before the tag failed are never seen.
    void tamperedTransport_data()
    {
        QTest::addColumn<qsizetype>("announced");
        QTest::addColumn<qsizetype>("flipAt"); // from the end of the sealed message
        QTest::newRow("small body, its header") << qsizetype(0) << qsizetype(-1);
        QTest::newRow("assembled body, its middle") << qsizetype(600 * 1024) << qsizetype(150 * 1024);
        QTest::newRow("assembled body, its tag") << qsizetype(600 * 1024) << qsizetype(1);
    }

    void tamperedTransport()
    {
        QFETCH(qsizetype, announced);
        QFETCH(qsizetype, flipAt);
        RelayFixture f;
        f.endpoint.handler = [](const TestServerEndpoint::Request &) {
            TestServerEndpoint::Reply reply = json("{}");
            reply.hold = true;
            return reply;
        };
        await(f.channel->open());
        auto pending = start(f.channel->request({ "GET", "/x", {} }, {}));
        f.until([&] { return f.endpoint.heldStreams().size() == 1; });
        const quint32 id = f.endpoint.heldStreams().first();
        HeaderList headers;
        if (announced > 0)
            headers.append(QStringList { QStringLiteral("content-length"), QString::number(announced) });
        f.endpoint.sendFrame(Response { id, false, 200, headers });
        QByteArray body = "body";
        if (announced > 0) {
            // A first part that arrives whole, then one of the same size.
            f.endpoint.sendFrame(Data { id, false, QByteArray(announced / 2, 'a') });
            body = QByteArray(announced / 2, 'b');
        }
        // The next transport message with one bit flipped.
        QByteArray sealed = f.endpoint.sealForTesting(ChannelFrame(Data { id, true, body }));
        const qsizetype at = flipAt < 0 ? 3 : sealed.size() - flipAt;
        sealed[at] = char(sealed[at] ^ 0x10);
        f.endpoint.sendRaw(sealed);
        const auto error = channelError([&] { result(pending); });
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::closed);
        QVERIFY(!f.channel->isOpen());
        // The next response of that size is assembled from its own bytes.
        const QByteArray again(qMax<qsizetype>(announced, 2), 'c');
        f.endpoint.handler = [&](const TestServerEndpoint::Request &) {
            return TestServerEndpoint::Reply { 200, { { "content-length", QString::number(again.size()) } }, again,
                false };
        };
        const auto [head, reply] = f.get(QStringLiteral("/again"));
        QCOMPARE(head.status, 200);
        QCOMPARE(reply, again);
    }

    void flowControl()
    {
        RelayFixture f;
        f.endpoint.handler = [](const TestServerEndpoint::Request &r) {
            if (r.path == QLatin1String("/big"))
                return json(QByteArray(5 * 1024 * 1024 + 7, 'z'));
            return json(QByteArray::number(r.body.size()));
        };
        // 600 KiB goes up as 256 + 256 + 88 KiB, fin on the last.
        const auto up = f.get(QStringLiteral("/up"), QByteArray(600 * 1024, 'u'));
        QCOMPARE(up.second, QByteArray::number(600 * 1024));
        QList<QPair<int, bool>> chunks;
        for (const ChannelFrame &frame : f.endpoint.framesReceived()) {
            if (const auto *d = frame.as<Data>())
                chunks.append({ int(d->body.size()), d->fin });
        }
        QCOMPARE(
            chunks, (QList<QPair<int, bool>> { { 256 * 1024, false }, { 256 * 1024, false }, { 88 * 1024, true } }));

        // More than the window comes down only as the client grants credit.
        const auto down = f.get(QStringLiteral("/big"));
        QCOMPARE(down.second.size(), 5 * 1024 * 1024 + 7);
        auto granted = [&] {
            qint64 sum = 0;
            for (const ChannelFrame &frame : f.endpoint.framesReceived()) {
                if (const auto *w = frame.as<Window>())
                    sum += w->increment;
            }
            return sum;
        };
        // Every byte is credited: 4 grants of 1 MiB, then the rest at fin
        // (the 6-byte reply to the upload counted too).
        f.until([&] { return granted() == qint64(5 * 1024 * 1024 + 7 + 6); });

        // A server that breaks the frame protocol (here: opens a stream) gets
        // an error frame, then the connection fails with badHandshake. (A
        // window overrun takes the same road; see the stream table's test.)
        f.endpoint.handler = [](const TestServerEndpoint::Request &) {
            TestServerEndpoint::Reply reply = json("{}");
            reply.hold = true;
            return reply;
        };
        auto pending = start(f.channel->request({ "GET", "/x", {} }, {}));
        f.until([&] { return f.endpoint.heldStreams().size() == 1; });
        f.endpoint.sendFrame(frame::Request { 99, true, "GET", "/", {} });
        QCOMPARE(channelError([&] { result(pending); })->kind(), Kind::badHandshake);
        f.until([&] {
            const auto &frames = f.endpoint.framesReceived();
            return !frames.isEmpty() && frames.last().as<frame::Error>();
        });
        QCOMPARE(f.endpoint.framesReceived().last().as<frame::Error>()->code, QStringLiteral("bad_frame"));
    }

    void streamResets()
    {
        RelayFixture f;
        f.endpoint.handler = [](const TestServerEndpoint::Request &) {
            TestServerEndpoint::Reply reply = json("{}");
            reply.hold = true;
            return reply;
        };
        await(f.channel->open());
        auto pending = start(f.channel->request({ "GET", "/x", {} }, {}));
        f.until([&] { return f.endpoint.heldStreams().size() == 1; });
        f.endpoint.sendFrame(Reset { f.endpoint.heldStreams().first(), ChannelResetCode::tooLarge, QString("big") });
        const auto error = thrown<RelayStreamError>([&] { result(pending); });
        QVERIFY(error);
        QCOMPARE(*error, RelayStreamError::reset(ChannelResetCode::tooLarge));

        // A local reset ends the request; the server sees the reset frame.
        quint32 opened = 0;
        auto local = start(f.channel->request({ "GET", "/y", {} }, {}, [&](quint32 id) { opened = id; }));
        f.until([&] { return f.endpoint.heldStreams().size() == 2; });
        f.channel->resetStream(opened, ChannelResetCode::cancelled);
        QCOMPARE(channelError([&] { result(local); }), RelayChannelError::closed(1006));
        f.until([&] { return f.endpoint.framesReceived().last().as<Reset>() != nullptr; });
        // An unknown frame kind on a stream is answered with a bad_frame reset.
        f.endpoint.sendFrame(Unknown { 0x42, 77 });
        f.until([&] {
            const auto *r = f.endpoint.framesReceived().last().as<Reset>();
            return r && r->streamID == 77 && r->code == ChannelResetCode::badFrame;
        });
        QVERIFY(f.channel->isOpen());
    }

    void webSocketTunnel()
    {
        RelayFixture f;
        auto ws = await(f.channel->openWebSocket({ "/ws", { { "authorization", "Bearer t" } } }));
        QCOMPARE(ws.status, 101);
        await(ws.send("hello"));
        f.until([&] { return f.endpoint.webSocketTexts() == QStringList { "hello" }; });
        f.endpoint.sendWebSocketText(QStringLiteral("from server"));
        auto message = await([](auto queue) -> QCoro::Task<std::optional<RelayWebSocketMessage>> {
            co_return co_await queue->next();
        }(ws.messages));
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("from server"));
        f.endpoint.closeWebSockets(1001, QStringLiteral("bye"));
        auto end = await([](auto queue) -> QCoro::Task<std::optional<RelayWebSocketMessage>> {
            co_return co_await queue->next();
        }(ws.messages));
        QVERIFY(!end);
        QCOMPARE(ws.closeInfo->recordedCode, 1001);
        QCOMPARE(ws.closeInfo->recordedReason, QStringLiteral("bye"));

        f.endpoint.webSocketStatus = 403;
        auto refused = await(f.channel->openWebSocket({ "/ws", {} }));
        QCOMPARE(refused.status, 403);
        f.until([&] { return refused.messages->isFinished(); });
    }

    // Credit follows what the reader takes: a reader that falls behind holds
    // the server back instead of filling memory, and gets everything once it
    // reads on.
    void slowReaderHoldsTheServerBack()
    {
        RelayFixture f;
        auto ws = await(f.channel->openWebSocket({ "/ws", {} }));
        const QString chunk(512 * 1024, u'm');
        for (int i = 0; i < 40; ++i) // 20 MiB
            f.endpoint.sendWebSocketText(chunk);
        f.until([&] { return ws.messages->size() >= 8 && f.endpoint.pendingFrames() > 0; });
        QTest::qWait(100); // let the loopback settle
        QVERIFY2(ws.messages->size() <= 9, qPrintable(QString::number(ws.messages->size())));
        QVERIFY(f.endpoint.pendingFrames() > 0);

        int read = 0;
        auto reader = [](RelayWebSocketStream stream, int *count) -> QCoro::Task<void> {
            while (*count < 40) {
                auto message = co_await stream.messages->next();
                if (!message)
                    co_return;
                stream.consumed(message->wireBytes);
                ++*count;
            }
        };
        await(reader(ws, &read));
        QCOMPARE(read, 40);
        QCOMPARE(f.endpoint.pendingFrames(), 0);
    }

    // A message over the limit, however many frames carry it, closes the
    // tunnelled WebSocket with 1009 as a direct one would.
    void oversizedMessageClosesWith1009_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::newRow("text in unfinished fragments") << false;
        QTest::newRow("one binary frame") << true;
    }
    void oversizedMessageClosesWith1009()
    {
        QFETCH(bool, binary);
        RelayFixture f;
        // Below the relay's own 1 MiB envelope, so one binary frame can pass it.
        constexpr qint64 limit = 512 * 1024;
        auto ws = await(f.channel->openWebSocket({ "/ws", {} }, limit));
        const quint32 id = f.endpoint.webSocketStreams().first();
        if (binary) {
            f.endpoint.sendFrame(WsBinary { id, true, QByteArray(limit + 1, 'b') });
        } else {
            for (int i = 0; i < 3; ++i)
                f.endpoint.sendFrame(WsText { id, false, QByteArray(limit / 2, 't') });
        }
        f.until(
            [&] { return f.received<WsClose>([id](const WsClose &c) { return c.streamID == id && c.code == 1009; }); });
        f.until([&] { return ws.messages->isFinished(); });
        QCOMPARE(ws.messages->size(), 0);
        QCOMPARE(ws.closeInfo->recordedCode, 1009);
        QVERIFY(f.channel->isOpen());
    }

    void relayEnvelopeAndKeepalive()
    {
        RelayFixture f;
        await(f.channel->open());
        // Text other than "pong" from the relay closes with 4000.
        auto pending = start(f.channel->request({ "GET", "/x", {} }, {}));
        f.endpoint.handler = [](const TestServerEndpoint::Request &) {
            TestServerEndpoint::Reply reply = json("{}");
            reply.hold = true;
            return reply;
        };
        f.until([&] { return !f.endpoint.requests().isEmpty(); });
        f.relay.sendTextToPhone(f.roomId, QStringLiteral("Pong"));
        QCOMPARE(channelError([&] { result(pending); }), RelayChannelError::closed(4000));

        // A relay that stops answering pings is left after two silent cycles.
        await(f.channel->open());
        f.relay.answerPings = false;
        auto waiting = start(f.channel->request({ "GET", "/y", {} }, {}));
        f.until([&] { return f.endpoint.requests().size() == 2; });
        for (int i = 0; i < 4 && !waiting->done; ++i) {
            f.clock.advance(i % 2 == 0 ? 30'000 : 10'000);
            f.until([&] { return f.relay.pingsSeen() >= (i + 2) / 2; });
        }
        QCOMPARE(channelError([&] { result(waiting); }), RelayChannelError::closed(1000));
        QCOMPARE(f.relay.pingsSeen(), 2);
    }
};

HALVERY_TEST(RelayChannelTest);
#include "tst_relaychannel.moc"
