/*
 * Tests TcpWebSocket over real local TCP connections, with time under the test's control through a
 * VirtualClock. WebSocketClient records what the socket's callbacks report. Its peer is either
 * Qt's own WebSocket server, for ordinary traffic, or a RawPeer, which completes the handshake and
 * then writes whatever bytes serverFrame() built. In the other direction, sentCloseCode() parses
 * the raw bytes RawPeer collected. Waits for opening or for a message mostly also stop when the
 * connection has ended, so a failure shows in the checks that follow instead of as a long wait.
 */
#include "net/Clock.h"
#include "net/socket/TcpWebSocket.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QtEndian>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

using namespace halvery;
using namespace halvery::test;

namespace {

// A client with everything it reports recorded.
struct WebSocketClient
{
    // Must stay above the socket: members are built in the order they are declared, and the socket
    // is given this clock. The lists its callbacks write to come first too, so they exist before
    // the socket and outlive it.
    VirtualClock clock;
    bool opened = false;
    bool ended = false;
    QList<std::pair<TcpWebSocket::Kind, QByteArray>> messages;
    QList<QByteArray> pongs;
    // The callbacks go by position: opened, message, pong, ended.
    TcpWebSocket socket { clock,
        { [this] { opened = true; },
            [this](TcpWebSocket::Kind kind, QByteArray data) {
                messages.append({ kind, std::move(data) });
            },
            [this](QByteArray payload) { pongs.append(std::move(payload)); }, [this] { ended = true; } } };
};

// A peer that answers the opening handshake itself and then sends raw
// bytes: for frames a WebSocket library would never send.
class RawPeer : public QObject
{
public:
    QTcpServer server;
    // A QPointer, so it turns null if the socket is deleted. It holds the latest connection and is
    // null until one has come in.
    QPointer<QTcpSocket> socket;
    QByteArray received; // everything after the handshake
    QByteArray reply; // overrides the 101 reply when set

    RawPeer()
    {
        // No port is given, so the system picks a free one and url() reads it back; tests can run
        // side by side without agreeing on a port.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this] { onRead(); });
        });
    }
    [[nodiscard]] QUrl url() const
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/room?x=1").arg(server.serverPort()));
    }
    bool handshaken = false;
    QByteArray requestHead;

private:
    // Works in two stages. Until the blank line that ends the request has come, bytes gather in
    // requestHead, since TCP may deliver the head in pieces; after that they go to received as
    // they are.
    void onRead()
    {
        if (handshaken) {
            received += socket->readAll();
            return;
        }
        requestHead += socket->readAll();
        const qsizetype end = requestHead.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        handshaken = true;
        // Skips the four bytes of the blank line and keeps what came behind it in the same read,
        // so that a frame sent right after the handshake is not lost.
        received = requestHead.mid(end + 4);
        if (!reply.isEmpty()) {
            socket->write(reply);
            return;
        }
        // 19 is the length of the searched text, including its space, so the key runs from there
        // to the end of the line.
        const qsizetype at = requestHead.indexOf("Sec-WebSocket-Key: ") + 19;
        const QByteArray key = requestHead.mid(at, requestHead.indexOf("\r\n", at) - at);
        // The client compares this hash of its own key with what it expects; the "bad accept" row
        // of refusedHandshake shows it refusing another value.
        const QByteArray accept = QCryptographicHash::hash(
            QByteArray(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"), QCryptographicHash::Sha1)
                                      .toBase64();
        socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: "
            + accept + "\r\n\r\n");
    }
};

// Builds one frame as a server would send it. The first byte is taken as given, so a test can set
// the final bit (0x80), the reserved bits and the opcode freely, even to combinations the protocol
// forbids.
QByteArray serverFrame(quint8 first, const QByteArray &payload, bool masked = false)
{
    QByteArray frame(1, char(first));
    const quint8 maskBit = masked ? 0x80 : 0;
    if (payload.size() < 126) {
        frame += char(maskBit | payload.size());
    } else if (payload.size() <= 0xFFFF) {
        // A second byte of 126 means a 16-bit big-endian length follows, and 127 a 64-bit one. A
        // payload of 1001 bytes thus starts with the first byte, then 7E 03 E9.
        frame += char(maskBit | 126);
        char length[2];
        qToBigEndian<quint16>(quint16(payload.size()), length);
        frame.append(length, 2);
    } else {
        frame += char(maskBit | 127);
        char length[8];
        qToBigEndian<quint64>(quint64(payload.size()), length);
        frame.append(length, 8);
    }
    if (masked)
        frame += QByteArray(4, '\0');
    return frame + payload;
}

// The close code in the first close frame the client sent (client frames
// are masked).
std::optional<int> sentCloseCode(const QByteArray &bytes)
{
    // Stands at the start of a frame on each pass. The frames before the close, such as pongs,
    // have to be walked one by one, as nothing else marks where a frame begins.
    qsizetype at = 0;
    // With fewer than two bytes left there is no header to read. Empty input gives nullopt at
    // once, so the function can be polled while bytes are still arriving.
    while (at + 2 <= bytes.size()) {
        const quint8 opcode = quint8(bytes[at]) & 0x0F;
        qint64 length = quint8(bytes[at + 1]) & 0x7F;
        // Counts the bytes before the mask key: 2, or 4 and 10 with the longer length fields.
        qsizetype head = 2;
        if (length == 126) {
            length = qFromBigEndian<quint16>(bytes.constData() + at + 2);
            head = 4;
        } else if (length == 127) {
            length = qint64(qFromBigEndian<quint64>(bytes.constData() + at + 2));
            head = 10;
        }
        const QByteArray key = bytes.mid(at + head, 4);
        QByteArray payload = bytes.mid(at + head + 4, length);
        // Undoes the masking by repeating the four key bytes along the payload. The loop is
        // bounded by what mid() returned, which is shorter than the stated length if the frame has
        // not fully arrived.
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ key[i % 4]);
        // A close payload starts with its code in big-endian order, so 0F A0 is 4000. A close
        // frame without a code is passed over like other frames.
        if (opcode == 8 && payload.size() >= 2)
            return qFromBigEndian<quint16>(payload.constData());
        // Header, key and payload together: a pong carrying two bytes moves on by 2 + 4 + 2 = 8.
        at += head + 4 + length;
    }
    return std::nullopt;
}

} // namespace

class TcpWebSocketTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Messages of every length encoding go both ways through a WebSocket
    // server, sent with and without room in front; the headers given reach
    // the server.
    void echoesMessages_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("room");
        // The sizes sit on both sides of the points where the length field changes: 125 and 126,
        // then 65535 and 65536.
        QTest::newRow("empty") << 0 << false << false;
        QTest::newRow("125") << 125 << true << false;
        QTest::newRow("126") << 126 << false << true;
        QTest::newRow("65535") << 65535 << false << false;
        QTest::newRow("65536") << 65536 << true << true;
        QTest::newRow("1 MiB + 3, room") << (1 << 20) + 3 << false << true;
    }
    void echoesMessages()
    {
        QFETCH(int, size);
        QFETCH(bool, text);
        QFETCH(bool, room);
        QWebSocketServer server(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray seenHeader;
        connect(&server, &QWebSocketServer::newConnection, &server, [&] {
            QWebSocket *peer = server.nextPendingConnection();
            seenHeader = peer->request().rawHeader("X-Test");
            // The server hands out the connection for the caller to manage; as a child of the
            // server it is deleted along with it when the test returns.
            peer->setParent(&server);
            connect(peer, &QWebSocket::binaryMessageReceived, peer,
                [peer](const QByteArray &data) { peer->sendBinaryMessage(data); });
            connect(peer, &QWebSocket::textMessageReceived, peer,
                [peer](const QString &data) { peer->sendTextMessage(data); });
        });
        WebSocketClient client;
        // 2 MiB, so that the largest row, 1,048,579 bytes, stays within the limit when it comes
        // back.
        client.socket.setMaximumMessageSize(2 << 20);
        client.socket.open(
            QUrl(QStringLiteral("ws://127.0.0.1:%1/path").arg(server.serverPort())), { { "X-Test", "yes" } });
        spinUntil([&] { return client.opened || client.ended; });
        QVERIFY(client.socket.isOpen());
        QCOMPARE(seenHeader, QByteArray("yes"));

        // Each byte depends on its position, so a lost or shifted piece shows in the comparison.
        // Letters alone keep it valid UTF-8 for the text rows.
        QByteArray payload(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            payload[i] = char('a' + i % 26);
        QByteArray sent = payload;
        if (room) {
            // Allocates the extra bytes and then removes them from the front, which can leave free
            // space ahead of the data for a frame header. The payload is copied in afterwards.
            sent = QByteArray(TcpWebSocket::kHeaderRoom + size, Qt::Uninitialized);
            sent.remove(0, TcpWebSocket::kHeaderRoom);
            memcpy(sent.data(), payload.constData(), size_t(size));
        }
        const auto kind = text ? TcpWebSocket::Kind::text : TcpWebSocket::Kind::binary;
        QVERIFY(client.socket.send(kind, sent));
        // In the rows without room, sent and payload share one buffer. Had the first send masked
        // the bytes in place, this second message and the comparison below would be wrong.
        QVERIFY(client.socket.send(kind, payload));
        spinUntil([&] { return client.messages.size() == 2 || client.ended; });
        QCOMPARE(client.messages.size(), 2);
        for (const auto &[gotKind, data] : std::as_const(client.messages)) {
            QCOMPARE(gotKind, kind);
            QCOMPARE(data, payload);
        }

        QVERIFY(client.socket.ping("p1"));
        spinUntil([&] { return !client.pongs.isEmpty(); });
        QCOMPARE(client.pongs, QList<QByteArray> { "p1" });

        client.socket.close(1000, "bye");
        spinUntil([&] { return client.ended; });
        QCOMPARE(client.socket.closeCode(), 1000);
    }

    // Fragments are joined into one message; pings between them are answered.
    void fragmentsAndPings()
    {
        RawPeer peer;
        WebSocketClient client;
        client.socket.open(peer.url());
        spinUntil([&] { return client.opened || client.ended; });
        QVERIFY(client.opened);
        QVERIFY(peer.requestHead.startsWith("GET /room?x=1 HTTP/1.1\r\n"));
        // A text frame without the final bit, a ping, a continuation, and a continuation with the
        // final bit: "hel" + "lo, " + "w\xc3\xb6rld". The kind comes from the first fragment, as
        // continuations carry none.
        peer.socket->write(serverFrame(0x01, "hel") + serverFrame(0x89, "pi") + serverFrame(0x00, "lo, ")
            + serverFrame(0x80, "w\xc3\xb6rld"));
        spinUntil([&] { return !client.messages.isEmpty() || client.ended; });
        QCOMPARE(client.messages.value(0).second, QByteArray("hello, w\xc3\xb6rld"));
        QCOMPARE(client.messages.value(0).first, TcpWebSocket::Kind::text);
        // The pong went back, masked, with the ping's payload.
        spinUntil([&] { return peer.received.size() >= 8; });
        // Eight bytes are 2 of header, 4 of key and the 2 of "pi". 8A is the final bit with the
        // pong opcode, and 82 the mask bit with length 2.
        QCOMPARE(quint8(peer.received[0]), quint8(0x8A));
        QCOMPARE(quint8(peer.received[1]), quint8(0x82));
    }

    // A message longer than one read slice is read over several turns of
    // the thread: a call queued when the message before it was handed on
    // runs before it is complete, however the bytes arrive. It comes whole.
    void largeMessageLeavesTheThreadTurns()
    {
        RawPeer peer;
        VirtualClock clock;
        // Receiver of the queued calls. The call queued by the last message may still be pending
        // when the test returns; it is dropped with this object, so it cannot touch the locals it
        // refers to.
        QObject context;
        bool queuedRan = false;
        QList<bool> ranWhenHanded;
        QList<QByteArray> received;
        TcpWebSocket socket(clock,
            { {},
                [&](TcpWebSocket::Kind, QByteArray data) {
                    // The flag is noted before the call is queued, so the first message records
                    // false. The second records true only if the event loop ran in between.
                    ranWhenHanded.append(queuedRan);
                    received.append(std::move(data));
                    QMetaObject::invokeMethod(&context, [&] { queuedRan = true; }, Qt::QueuedConnection);
                },
                {}, {} });
        socket.open(peer.url());
        spinUntil([&] { return socket.isOpen() || socket.hasEnded(); });
        QVERIFY(socket.isOpen());
        QByteArray large(4 * TcpWebSocket::kReadSliceBytes + 7, Qt::Uninitialized);
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char(i * 31);
        // Both frames go out in one write, so bytes of the large one may already be waiting when
        // the first is handed on.
        peer.socket->write(serverFrame(0x82, "first") + serverFrame(0x82, large));
        spinUntil([&] { return received.size() == 2 || socket.hasEnded(); });
        QCOMPARE(received.size(), 2);
        QCOMPARE(received[0], QByteArray("first"));
        QVERIFY(received[1] == large);
        QCOMPARE(ranWhenHanded, (QList<bool> { false, true }));
    }

    // What a server must not send ends the connection with the matching
    // close code, and nothing of the bad message is handed on.
    void refusesBadFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        QTest::newRow("masked") << serverFrame(0x82, "x", true) << 1002;
        // C2 is the final bit, a reserved bit (0x40) and the binary opcode. No extension was
        // agreed on that would give that bit a meaning.
        QTest::newRow("reserved bit") << serverFrame(0xC2, "x") << 1002;
        QTest::newRow("unknown opcode") << serverFrame(0x83, "x") << 1002;
        QTest::newRow("continuation first") << serverFrame(0x80, "x") << 1002;
        QTest::newRow("fragmented ping") << serverFrame(0x09, "x") << 1002;
        QTest::newRow("long ping") << serverFrame(0x89, QByteArray(126, 'x')) << 1002;
        QTest::newRow("new message inside one") << serverFrame(0x02, "a") + serverFrame(0x82, "b") << 1002;
        // C3 opens a two-byte character, but 28 cannot continue one. The same bytes in a binary
        // message would not be checked as text.
        QTest::newRow("invalid UTF-8") << serverFrame(0x81, "\xc3\x28") << 1007;
        QTest::newRow("too big") << serverFrame(0x82, QByteArray(1001, 'x')) << 1009;
        // Each fragment is below the limit of 1000 set in the test, but together they make 1200,
        // so the limit has to count the joined message.
        QTest::newRow("too big in fragments")
            << serverFrame(0x02, QByteArray(600, 'x')) + serverFrame(0x80, QByteArray(600, 'x')) << 1009;
    }
    void refusesBadFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        RawPeer peer;
        WebSocketClient client;
        client.socket.setMaximumMessageSize(1000);
        client.socket.open(peer.url());
        spinUntil([&] { return client.opened || client.ended; });
        peer.socket->write(bytes);
        spinUntil([&] { return sentCloseCode(peer.received).has_value() || client.ended; });
        QCOMPARE(sentCloseCode(peer.received), code);
        QCOMPARE(client.socket.closeCode(), code);
        QVERIFY(client.messages.isEmpty());
        // The connection goes without waiting for the server's answer.
        spinUntil([&] { return client.ended; });
        // The client began this close, so the flag stays false even though the server's bytes
        // caused it.
        QVERIFY(!client.socket.closedByPeer());
    }

    // The peer's close is recorded with its reason and answered.
    void peerClose()
    {
        RawPeer peer;
        WebSocketClient client;
        client.socket.open(peer.url());
        spinUntil([&] { return client.opened || client.ended; });
        // The payload is 0F A0, which is 4000, followed by the five letters of the reason, hence
        // the length of 7.
        peer.socket->write(serverFrame(0x88, QByteArray("\x0f\xa0going", 7)));
        spinUntil([&] { return client.ended; });
        QVERIFY(client.socket.closedByPeer());
        QCOMPARE(client.socket.closeCode(), 4000);
        QCOMPARE(client.socket.closeReason(), QByteArray("going"));
        QCOMPARE(sentCloseCode(peer.received), 4000);
    }

    // A refused handshake reports its HTTP status; a reply without the
    // right accept key is refused too.
    void refusedHandshake_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::newRow("401") << QByteArray("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n") << 401;
        QTest::newRow("503") << QByteArray("HTTP/1.1 503 Service Unavailable\r\n\r\n") << 503;
        // The status is right but the key is not. The expected 0 stands for no refused status, as
        // value_or(0) below turns an absent one into 0.
        QTest::newRow("bad accept") << QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                                  "Connection: Upgrade\r\nSec-WebSocket-Accept: nope\r\n\r\n")
                                    << 0;
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << 0;
    }
    void refusedHandshake()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        RawPeer peer;
        peer.reply = reply;
        WebSocketClient client;
        client.socket.open(peer.url());
        spinUntil([&] { return client.ended; });
        QVERIFY(!client.opened);
        QCOMPARE(client.socket.refusedStatus().value_or(0), status);
        QVERIFY(!client.socket.errorString().isEmpty());
    }

    // A peer that never answers a close is dropped after the wait.
    void closeWaitsThenDrops()
    {
        RawPeer peer;
        WebSocketClient client;
        client.socket.open(peer.url());
        spinUntil([&] { return client.opened || client.ended; });
        client.socket.close(1001, "away");
        QVERIFY(!client.ended);
        // Moving the virtual clock fires the timeout within this call, which is why ended is
        // checked straight away without running the event loop.
        client.clock.advance(TcpWebSocket::kCloseWaitMs);
        QVERIFY(client.ended);
        spinUntil([&] { return sentCloseCode(peer.received).has_value(); });
        QCOMPARE(sentCloseCode(peer.received), 1001);
    }

    // A connection nobody listens on ends with the socket's error.
    void connectionRefused()
    {
        // Listens only to learn a free port, then closes, so that the client connects to a port
        // with no listener.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        WebSocketClient client;
        client.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
        spinUntil([&] { return client.ended; });
        QCOMPARE(client.socket.error(), QAbstractSocket::ConnectionRefusedError);
        QVERIFY(!client.socket.send(TcpWebSocket::Kind::binary, "x"));
    }

    // The server dropping the TCP connection ends the socket.
    void peerDrops()
    {
        RawPeer peer;
        WebSocketClient client;
        client.socket.open(peer.url());
        spinUntil([&] { return client.opened || client.ended; });
        // One whole message, then a header cut short: 7E announces a two-byte length, but only one
        // byte of it follows. The whole message must be delivered and the cut one must not.
        peer.socket->write(serverFrame(0x82, "half") + QByteArray("\x82\x7e\x01", 3));
        peer.socket->flush();
        peer.socket->disconnectFromHost();
        spinUntil([&] { return client.ended; });
        QCOMPARE(client.messages.size(), 1);
        // No close frame came from either side, so there is no code; the end itself is the only
        // sign of the drop.
        QVERIFY(!client.socket.closeCode());
    }
};

HALVERY_TEST(TcpWebSocketTest);
#include "tst_tcpwebsocket.moc"
