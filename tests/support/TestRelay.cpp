/*
 * Accepts plain or TLS connections, wraps each in a TestWebSocket and passes messages between the
 * two ends of a room. Each connection has one End, which admit() fills from the requested path and
 * the other handlers read to tell which way a message goes. The rooms refer to their sockets
 * through QPointer, so a deleted socket reads as null. When TLS is wanted, useTls() has to come
 * before listen(), because it replaces the listening server.
 */
#include "support/TestRelay.h"

#include "support/TestWebSocket.h"

#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <sys/socket.h>

namespace halvery::test {

namespace {
// "/v1/rooms/<room>/<end>" -> (room, end)
std::optional<std::pair<QString, QString>> roomPath(const QString &path)
{
    // The leading slash yields an empty first part: "/v1/rooms/r1/phone" splits into "", "v1",
    // "rooms", "r1" and "phone". A trailing slash would make six parts and is rejected. The name
    // of the end is left for the caller to judge.
    const QStringList parts = path.split(u'/');
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != QLatin1String("v1")
        || parts[2] != QLatin1String("rooms"))
        return std::nullopt;
    return std::make_pair(parts[3], parts[4]);
}

// Hands on connections that are read without a buffer of Qt's in between: a
// relayed frame goes from the kernel straight into the buffer it is sent on
// from.
class DirectTcpServer final : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(
                descriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            delete socket;
            return;
        }
        // An overridden incomingConnection() has to queue the socket itself, otherwise
        // nextPendingConnection() would never return it.
        addPendingConnection(socket);
    }
};
} // namespace

TestRelay::TestRelay(QObject *parent)
    : QObject(parent)
    , m_tcp(new DirectTcpServer(this))
{
    connect(m_tcp, &QTcpServer::newConnection, this, &TestRelay::onTcpConnection);
}

TestRelay::~TestRelay() = default;

void TestRelay::useTls(const QSslConfiguration &configuration, const QString &host)
{
    auto *server = new QSslServer(this);
    server->setSslConfiguration(configuration);
    // A connection is handed on once its TLS handshake is done.
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &TestRelay::onTcpConnection);
    // The member points to the new server before the old one is deleted. The old server's signal
    // connection disappears with it.
    delete std::exchange(m_tcp, server);
    m_tlsHost = host;
}

// Without TLS only loopback is served; with TLS the host is not a loopback address, so every
// interface listens. No port is given, so the system picks one, and port() has a usable value only
// after this succeeded.
bool TestRelay::listen()
{
    return m_tcp->listen(m_tlsHost ? QHostAddress::Any : QHostAddress::LocalHost);
}

quint16 TestRelay::port() const
{
    return m_tcp->serverPort();
}

QString TestRelay::host() const
{
    return QStringLiteral("%1:%2").arg(m_tlsHost.value_or(QStringLiteral("127.0.0.1"))).arg(port());
}

QUrl TestRelay::serverURL(const QString &roomId) const
{
    return QUrl(
        QStringLiteral("%1://127.0.0.1:%2/v1/rooms/%3/server").arg(m_tlsHost ? "wss" : "ws").arg(port()).arg(roomId));
}

bool TestRelay::hasServer(const QString &roomId) const
{
    return !m_rooms.value(roomId).server.isNull();
}

void TestRelay::onTcpConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        // Turns off the kernel's gathering of small writes, so short frames are not held back.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *ws = new TestWebSocket(socket, this);
        // Shared by the handlers below and kept alive by them, as this function returns long
        // before they run.
        auto end = std::make_shared<End>();
        ws->setHandlers({
            [this, end](const QString &path) { return admit(path, *end); },
            [this, ws, end] { joined(ws, *end); },
            [this, end](QByteArray message) {
                if (end->server)
                    fromServer(*end, std::move(message));
                else
                    fromPhone(*end, std::move(message));
            },
            [this, ws, end](QByteArray text) {
                if (end->server) {
                    // "close 4001 gone away" leaves "4001 gone away" after the first six
                    // characters: the code is 4001, and everything after the first space is the
                    // reason, with its own spaces kept.
                    if (text.startsWith("close ")) {
                        const QString rest = QString::fromUtf8(text.mid(6));
                        closePhone(end->roomId, rest.section(u' ', 0, 0).toInt(), rest.section(u' ', 1));
                    }
                } else if (text == "ping") {
                    ++m_pings;
                    if (answerPings)
                        ws->sendText("pong");
                }
            },
            [this, ws, end] { ended(ws, *end); },
        });
    }
}

// `end` is filled only on admission, so a refused connection keeps an empty room id, which ended()
// relies on.
int TestRelay::admit(const QString &path, End &end)
{
    const auto room = roomPath(path);
    if (!room)
        return 404;
    if (room->second == QLatin1String("phone")) {
        // value() does not create a room, so asking for an unknown one leaves no entry behind and
        // ends in 503.
        const Room &r = m_rooms.value(room->first);
        // Taken before the room is looked at: the pending refusal is used up by this attempt even
        // if the room would have refused it anyway. Server ends do not consume it.
        if (const auto status = std::exchange(refuseNext, std::nullopt))
            return *status;
        if (!r.server)
            return 503;
        if (r.phone)
            return 429;
    }
    end.roomId = room->first;
    end.server = room->second == QLatin1String("server");
    return 101;
}

void TestRelay::joined(TestWebSocket *ws, const End &end)
{
    Room &r = m_rooms[end.roomId];
    if (end.server) {
        // A newer server end takes the room over; the one before it is closed with code 1000, a
        // normal closure.
        if (r.server)
            r.server->close(1000);
        r.server = ws;
        return;
    }
    r.phone = ws;
    ++m_phoneConnections;
    if (r.server)
        r.server->sendText("phone-open");
    // Emitted last, so a slot already finds the phone in the room and counted.
    Q_EMIT phoneOpened(end.roomId);
}

void TestRelay::fromServer(const End &end, QByteArray message)
{
    // Without a phone in the room the message is dropped. Otherwise the bytes 01 02 go out as 10
    // 01 02.
    if (TestWebSocket *phone = m_rooms.value(end.roomId).phone) {
        // The envelope goes into the room the message was read with.
        message.prepend(char(0x10));
        phone->sendBinary(std::move(message));
    }
}

void TestRelay::fromPhone(const End &end, QByteArray message)
{
    TestWebSocket *server = m_rooms.value(end.roomId).server;
    // Messages that lack the envelope byte are dropped, not passed on. The check for emptiness has
    // to precede front(), which needs at least one byte.
    if (server && !message.isEmpty() && message.front() == 0x10) {
        message.remove(0, 1); // moves the start of the buffer: no copy
        server->sendBinary(std::move(message));
    }
}

// Refused connections and server ends skip straight to the deletion. A server end is not taken out
// of its room here: its QPointer turns null once the deferred deletion has run.
void TestRelay::ended(TestWebSocket *ws, const End &end)
{
    if (!end.server && !end.roomId.isEmpty()) {
        m_lastPhoneCloseCode = ws->closeCode().value_or(1000);
        m_lastPhoneCloseReason = ws->closeReason();
        // The room is cleared, and the closing announced, only if it still refers to this very
        // socket; otherwise a late end could remove another connection.
        if (m_rooms.value(end.roomId).phone == ws) {
            m_rooms[end.roomId].phone = nullptr;
            if (TestWebSocket *server = m_rooms.value(end.roomId).server)
                server->sendText("phone-closed");
            Q_EMIT phoneClosed(end.roomId);
        }
    }
    // This runs inside one of the socket's own handlers, so deleting it at once would pull the
    // object from under its caller.
    ws->deleteLater();
}

// Leaves the room's entry in place; ended() is what clears it and tells the server end.
void TestRelay::closePhone(const QString &roomId, int code, const QString &reason)
{
    if (TestWebSocket *phone = m_rooms.value(roomId).phone)
        phone->close(quint16(code), reason);
}

void TestRelay::resetPhone(const QString &roomId)
{
    TestWebSocket *phone = m_rooms.value(roomId).phone;
    if (!phone || !phone->socket())
        return;
    // Lingering for no time: the close discards what is queued and answers
    // with a reset.
    const linger reset { 1, 0 };
    ::setsockopt(int(phone->socket()->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    // Comes after the option is set, because that needs the descriptor while it is still open.
    phone->abort();
}

// Bypasses fromServer(), so the first byte is the caller's choice: 01 arrives as 01, not as 10 01.
// Nothing happens when the room has no phone.
void TestRelay::sendRawToPhone(const QString &roomId, const QByteArray &bytes)
{
    if (TestWebSocket *phone = m_rooms.value(roomId).phone)
        phone->sendBinary(bytes);
}

void TestRelay::sendTextToPhone(const QString &roomId, const QString &text)
{
    if (TestWebSocket *phone = m_rooms.value(roomId).phone)
        phone->sendText(text.toUtf8());
}

bool TestRelay::hasPhone(const QString &roomId) const
{
    return m_rooms.value(roomId).phone != nullptr;
}

} // namespace halvery::test
