/*
 * Answers HTTP/1.1 requests and WebSocket traffic over real sockets, driven by the Qt event loop.
 * An accepted socket gets a Connection, whose buffer onReadyRead() fills and passes to
 * handleHttp(); an accepted upgrade sets isWebSocket, and from then on handleWebSocket() reads the
 * frames. Requests, messages, pongs and close codes are recorded in member lists for the test to
 * inspect. A test on the same thread has to let the loop run, as waitFor() does, or nothing is
 * read or answered.
 */
#include "support/TestSessionServer.h"

#include "net/ServerError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpSocket>

#include <sys/socket.h>

namespace halvery::test {

struct TestSessionServer::Connection
{
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool isWebSocket = false;
    bool closing = false;
    // Fragmented message being assembled.
    int messageOpcode = 0;
    QByteArray message;
};

// A JSON document holds an object or an array at its top, so another value is wrapped in an array
// and the brackets are cut off: true becomes [true], then true.
TestSessionServer::Reply TestSessionServer::Reply::json(const QJsonValue &value, int status)
{
    Reply reply;
    reply.status = status;
    if (value.isObject())
        reply.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        reply.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        reply.body = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return reply;
}

TestSessionServer::Reply TestSessionServer::Reply::raw(QByteArray body, QByteArray contentType, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    if (!contentType.isEmpty())
        reply.headers.append({ "Content-Type", std::move(contentType) });
    return reply;
}

TestSessionServer::Reply TestSessionServer::Reply::error(int status, const QString &message)
{
    return json(QJsonObject { { QStringLiteral("error"), message } }, status);
}

TestSessionServer::Reply TestSessionServer::Reply::empty(int status)
{
    Reply reply;
    reply.status = status;
    return reply;
}

TestSessionServer::Reply TestSessionServer::Reply::hold()
{
    Reply reply;
    reply.held = true;
    return reply;
}

TestSessionServer::TestSessionServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &TestSessionServer::onNewConnection);
}

void TestSessionServer::useTls(const QSslConfiguration &configuration)
{
    auto *server = new QSslServer(this);
    server->setSslConfiguration(configuration);
    // A connection is handed on once its TLS handshake is done.
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &TestSessionServer::onNewConnection);
    delete std::exchange(m_server, server);
    m_tls = true;
}

TestSessionServer::~TestSessionServer()
{
    for (Connection *connection : std::as_const(m_connections)) {
        if (connection->socket) {
            // Cut off first: abort() emits disconnected at once, and its handler would change
            // m_connections during this loop and delete the connection ahead of the delete below.
            connection->socket->disconnect(this);
            connection->socket->abort();
            connection->socket->deleteLater();
        }
        delete connection;
    }
}

bool TestSessionServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

bool TestSessionServer::listenOnAllAddresses()
{
    return m_server->listen(QHostAddress::Any);
}

quint16 TestSessionServer::port() const
{
    return m_server->serverPort();
}

QUrl TestSessionServer::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(port()));
}

void TestSessionServer::setReply(const QByteArray &method, const QByteArray &path, Reply reply)
{
    // The key must be built as answer() builds it, such as "GET /api/x". The path there has no
    // query, so one script serves the path with any query; setting it again replaces the reply.
    m_replies.insert(method + ' ' + path, std::move(reply));
}

int TestSessionServer::openSocketCount() const
{
    int n = 0;
    for (const Connection *connection : m_connections)
        n += connection->isWebSocket && !connection->closing && connection->socket
            && connection->socket->state() == QAbstractSocket::ConnectedState;
    return n;
}

bool TestSessionServer::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that holds already, or that the last
    // round brought about, counts as met even when time is up. The short sleep keeps the loop from
    // running flat out.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void TestSessionServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *connection = new Connection;
        connection->socket = socket;
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadyRead(connection); });
        // Runs inside the socket's own signal, hence deleteLater() for the socket. The connection
        // leaves the list before it is deleted, so that the list holds no dangling pointer.
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            connection->closing = true;
            if (connection->socket)
                connection->socket->deleteLater();
            m_connections.removeOne(connection);
            delete connection;
        });
    }
}

void TestSessionServer::onReadyRead(Connection *connection)
{
    if (!connection->socket)
        return;
    connection->buffer.append(connection->socket->readAll());
    if (connection->isWebSocket) {
        handleWebSocket(connection);
        return;
    }
    // One read may bring several requests. The loop ends when the rest is incomplete or an upgrade
    // was accepted or refused.
    while (!connection->isWebSocket && handleHttp(connection)) { }
    // Frames sent right behind the upgrade request may lie in the buffer already, and no further
    // readyRead need come for them.
    if (connection->isWebSocket && !connection->buffer.isEmpty())
        handleWebSocket(connection);
}

// Parses one complete request from the buffer and answers it. False when the
// buffer does not hold a whole request yet.
bool TestSessionServer::handleHttp(Connection *connection)
{
    // Nothing is taken from the buffer until the whole request is in, so a retry parses it from
    // the start.
    const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = connection->buffer.left(headEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    const qsizetype mark = request.target.indexOf('?');
    request.path = mark < 0 ? request.target : request.target.left(mark);
    request.hasQuery = mark >= 0;
    request.query = mark < 0 ? QByteArray() : request.target.mid(mark + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        // The first colon ends the name, so "Host: localhost:8080" keeps its port. trimmed() has
        // removed the carriage return that the split at the line feed left.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    // Without a Content-Length, or with one that is not a number, the body counts as empty. With
    // the head ending at byte 100 and a length of 20, the buffer must hold 124 bytes.
    const qsizetype length = request.header("Content-Length").value_or("0").toLongLong();
    if (connection->buffer.size() < headEnd + 4 + length)
        return false;
    request.body = connection->buffer.mid(headEnd + 4, length);
    connection->buffer.remove(0, headEnd + 4 + length);
    // Recorded and signalled before the token check, so refused requests are listed too, and a
    // directly connected slot can still script the reply.
    m_requests.append(request);
    Q_EMIT requestReceived();

    if (request.path == "/ws" && request.header("Upgrade").value_or("").toLower() == "websocket") {
        ++m_upgradeCount;
        // Zero accepts the upgrade; a missing or wrong token gives 401 whatever status was set to
        // refuse with.
        int refuse = m_refuseStatus;
        if (!authorized(request))
            refuse = 401;
        if (refuse != 0) {
            Reply reply = Reply::error(
                refuse, refuse == 401 ? QStringLiteral("unauthorized") : ServerError::standardPhrase(refuse));
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(refuse) + ' '
                + ServerError::standardPhrase(refuse).toLatin1()
                + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                + QByteArray::number(reply.body.size()) + "\r\n\r\n";
            connection->socket->write(head + reply.body);
            connection->socket->disconnectFromHost();
            return false;
        }
        // RFC 6455 has the client check this value: its key with the fixed GUID appended, hashed
        // with SHA-1 and encoded in Base64.
        const QByteArray key = request.header("Sec-WebSocket-Key").value_or("");
        const QByteArray accept = QCryptographicHash::hash(
            QByteArray(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"), QCryptographicHash::Sha1)
                                      .toBase64();
        connection->socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                                  "Upgrade\r\nSec-WebSocket-Accept: "
            + accept + "\r\n\r\n");
        // Set before the signal, so that a slot calling sendText() reaches this socket too.
        connection->isWebSocket = true;
        Q_EMIT socketOpened();
        return false;
    }
    answer(connection, request);
    return true;
}

bool TestSessionServer::authorized(const Request &request) const
{
    if (!m_token)
        return true;
    return request.header("Authorization") == "Bearer " + *m_token;
}

void TestSessionServer::answer(Connection *connection, const Request &request)
{
    Reply reply;
    std::optional<Reply> handled;
    // The token check comes first, so the handler does not see a refused request. Paths outside
    // /api/ are served without it.
    if (request.path.startsWith("/api/") && !authorized(request))
        handled = Reply::error(401, QStringLiteral("unauthorized"));
    if (!handled && m_handler)
        handled = m_handler(request);
    if (handled)
        reply = *handled;
    else if (const auto it = m_replies.constFind(request.method + ' ' + request.path); it != m_replies.constEnd())
        reply = it.value();
    else
        reply = Reply::error(404, QStringLiteral("not found"));
    if (reply.held)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
        + ServerError::standardPhrase(reply.status).toLatin1() + "\r\n";
    for (const auto &[name, value] : std::as_const(reply.headers))
        head += name + ": " + value + "\r\n";
    const bool bodyless = reply.status == 304 || reply.status == 204;
    if (!bodyless && reply.length == Reply::Length::Exact)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // A body of 20 bytes is announced as 120, and the close after it leaves the client 100 short.
    if (reply.length == Reply::Length::Overstated)
        head += "Content-Length: " + QByteArray::number(reply.body.size() + 100) + "\r\n";
    if (reply.length != Reply::Length::Exact)
        head += "Connection: close\r\n";
    head += "\r\n";
    connection->socket->write(bodyless ? head : head + reply.body);
    if (reply.length != Reply::Length::Exact)
        connection->socket->disconnectFromHost();
}

void TestSessionServer::handleWebSocket(Connection *connection)
{
    QByteArray &buf = connection->buffer;
    while (buf.size() >= 2) {
        const auto b0 = quint8(buf.at(0));
        const auto b1 = quint8(buf.at(1));
        // The bytes 0x81 0x85 mean a final text frame, masked, with 5 bytes of payload.
        const bool fin = b0 & 0x80;
        const int opcode = b0 & 0x0F;
        const bool masked = b1 & 0x80;
        quint64 length = b1 & 0x7F;
        qsizetype offset = 2;
        // 126 and 127 announce a longer length in the next 2 or 8 bytes, highest byte first: 0x01
        // 0x2C is 300.
        if (length == 126) {
            if (buf.size() < 4)
                return;
            length = (quint64(quint8(buf.at(2))) << 8) | quint8(buf.at(3));
            offset = 4;
        } else if (length == 127) {
            if (buf.size() < 10)
                return;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | quint8(buf.at(2 + i));
            offset = 10;
        }
        // The 4 mask bytes lie just before the payload: a masked frame with 5 bytes of payload has
        // its mask at 2, its payload at 6 and is 11 bytes long. Unmasking must come before the
        // frame is removed from buf, which holds the mask.
        const qsizetype maskOffset = offset;
        if (masked)
            offset += 4;
        if (quint64(buf.size()) < quint64(offset) + length)
            return;
        QByteArray payload = buf.mid(offset, qsizetype(length));
        if (masked) {
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload.at(i) ^ buf.at(maskOffset + (i % 4)));
        }
        buf.remove(0, offset + qsizetype(length));

        switch (opcode) {
        case 0x9: // ping
            ++m_pingCount;
            if (m_answerPings)
                sendFrame(connection, 0xA, payload);
            break;
        case 0xA: // pong
            m_pongs.append(payload);
            break;
        case 0x8: { // close
            // 0x03 0xE8 is 1000. 1005 is the RFC 6455 code for a close frame without a status.
            const int code = payload.size() >= 2 ? (quint8(payload.at(0)) << 8) | quint8(payload.at(1)) : 1005;
            m_clientCloseCodes.append(code);
            // If closing is set already, closeSockets() sent the first close frame and this is the
            // client's answer, which gets none back.
            if (!connection->closing) {
                connection->closing = true;
                sendFrame(connection, 0x8, payload.left(2));
            }
            if (connection->socket)
                connection->socket->disconnectFromHost();
            // Disconnecting can delete the connection, and buf with it, so nothing may touch them
            // after this.
            return;
        }
        default:
            if (opcode != 0)
                connection->messageOpcode = opcode;
            // "hel" without fin, then "lo" with opcode 0 and fin, are recorded as one message,
            // "hello". Control frames in between have their own cases and leave the message alone.
            connection->message.append(payload);
            if (fin) {
                m_frames.append(connection->message);
                Q_EMIT frameReceived(connection->message);
                connection->message.clear();
            }
        }
    }
}

void TestSessionServer::sendFrame(Connection *connection, int opcode, const QByteArray &payload)
{
    if (!connection->socket)
        return;
    QByteArray frame;
    frame.append(char(0x80 | opcode));
    const qsizetype n = payload.size();
    // A payload of 5 bytes has the length byte 5; 300 is sent as 126, 0x01, 0x2C; 70000 as 127 and
    // 8 bytes.
    if (n < 126) {
        frame.append(char(n));
    } else if (n < 65536) {
        frame.append(char(126));
        frame.append(char((n >> 8) & 0xFF));
        frame.append(char(n & 0xFF));
    } else {
        frame.append(char(127));
        for (int i = 7; i >= 0; --i)
            frame.append(char((quint64(n) >> (8 * i)) & 0xFF));
    }
    frame.append(payload);
    connection->socket->write(frame);
}

void TestSessionServer::sendText(const QByteArray &utf8)
{
    for (Connection *connection : std::as_const(m_connections)) {
        if (connection->isWebSocket && !connection->closing)
            sendFrame(connection, 0x1, utf8);
    }
}

void TestSessionServer::sendPing(const QByteArray &payload)
{
    for (Connection *connection : std::as_const(m_connections)) {
        if (connection->isWebSocket && !connection->closing)
            sendFrame(connection, 0x9, payload);
    }
}

void TestSessionServer::sendBinary(const QByteArray &bytes)
{
    for (Connection *connection : std::as_const(m_connections)) {
        if (connection->isWebSocket && !connection->closing)
            sendFrame(connection, 0x2, bytes);
    }
}

void TestSessionServer::closeSockets(int code, const QByteArray &reason)
{
    for (Connection *connection : std::as_const(m_connections)) {
        if (connection->isWebSocket && !connection->closing) {
            // Keeps handleWebSocket() from echoing the client's answering close frame. This end
            // leaves the TCP connection up until that answer arrives.
            connection->closing = true;
            QByteArray payload;
            // 4401 becomes 0x11 0x31. RFC 6455 limits a close payload to 125 bytes, so the reason
            // has room for 123.
            payload.append(char((code >> 8) & 0xFF));
            payload.append(char(code & 0xFF));
            payload.append(reason);
            sendFrame(connection, 0x8, payload);
            if (connection->socket)
                connection->socket->flush();
        }
    }
}

void TestSessionServer::dropSockets()
{
    // A copy, because abort() emits disconnected at once and its handler removes the connection
    // from m_connections and deletes it. The loop does not touch the connection after that.
    const auto connections = m_connections;
    for (Connection *connection : connections) {
        if (connection->isWebSocket && connection->socket) {
            connection->closing = true;
            connection->socket->abort();
        }
    }
}

void TestSessionServer::resetSockets()
{
    const auto connections = m_connections;
    for (Connection *connection : connections) {
        if (connection->isWebSocket && connection->socket) {
            connection->closing = true;
            // Lingering for no time: the close discards what is queued and
            // answers with a reset.
            const linger reset { 1, 0 };
            ::setsockopt(int(connection->socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            // The option has to be set before this, because abort() closes the descriptor.
            connection->socket->abort();
        }
    }
}

} // namespace halvery::test
