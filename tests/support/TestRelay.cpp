#include "support/TestRelay.h"

#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

namespace halvery::test {

namespace {
// "/v1/rooms/<room>/<end>" -> (room, end)
std::optional<std::pair<QString, QString>> roomPath(const QString &path)
{
    const QStringList parts = path.split(u'/');
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != QLatin1String("v1")
        || parts[2] != QLatin1String("rooms"))
        return std::nullopt;
    return std::make_pair(parts[3], parts[4]);
}
} // namespace

TestRelay::TestRelay(QObject *parent)
    : QObject(parent)
    , m_tcp(new QTcpServer(this))
    , m_ws(new QWebSocketServer(QStringLiteral("test relay"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_tcp, &QTcpServer::newConnection, this, &TestRelay::onTcpConnection);
    connect(m_ws, &QWebSocketServer::newConnection, this, &TestRelay::onWebSocket);
}

TestRelay::~TestRelay() = default;

void TestRelay::useTls(const QSslConfiguration &configuration, const QString &host)
{
    auto *server = new QSslServer(this);
    server->setSslConfiguration(configuration);
    // A connection is handed on once its TLS handshake is done.
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &TestRelay::onTcpConnection);
    delete std::exchange(m_tcp, server);
    m_tlsHost = host;
}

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
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
        if (socket->bytesAvailable() > 0)
            inspect(socket);
    }
}

void TestRelay::refuse(QTcpSocket *socket, int status)
{
    socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status)
        + " Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void TestRelay::inspect(QTcpSocket *socket)
{
    const QByteArray head = socket->peek(64 * 1024);
    if (!head.contains("\r\n\r\n"))
        return;
    socket->disconnect(this);
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const auto room = roomPath(QString::fromLatin1(requestLine.value(1)));
    if (!room) {
        refuse(socket, 404);
        return;
    }
    if (room->second == QLatin1String("phone")) {
        const Room &r = m_rooms.value(room->first);
        if (const auto status = std::exchange(refuseNext, std::nullopt)) {
            refuse(socket, *status);
            return;
        }
        if (!r.server) {
            refuse(socket, 503);
            return;
        }
        if (r.phone) {
            refuse(socket, 429);
            return;
        }
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_ws->handleConnection(socket);
}

void TestRelay::onWebSocket()
{
    while (QWebSocket *ws = m_ws->nextPendingConnection()) {
        const auto room = roomPath(ws->requestUrl().path());
        if (!room) {
            ws->close();
            ws->deleteLater();
            continue;
        }
        const QString roomId = room->first;
        Room &r = m_rooms[roomId];
        if (room->second == QLatin1String("server")) {
            if (r.server)
                r.server->close();
            r.server = ws;
            connect(ws, &QWebSocket::binaryMessageReceived, this, [this, roomId](const QByteArray &data) {
                if (QWebSocket *phone = m_rooms.value(roomId).phone)
                    phone->sendBinaryMessage(QByteArray(1, 0x10) + data);
            });
            connect(ws, &QWebSocket::textMessageReceived, this, [this, roomId](const QString &text) {
                if (text.startsWith(QLatin1String("close "))) {
                    const QString rest = text.mid(6);
                    closePhone(roomId, rest.section(u' ', 0, 0).toInt(), rest.section(u' ', 1));
                }
            });
            connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
        } else {
            r.phone = ws;
            ++m_phoneConnections;
            connect(ws, &QWebSocket::binaryMessageReceived, this, [this, roomId](const QByteArray &data) {
                QWebSocket *server = m_rooms.value(roomId).server;
                if (server && !data.isEmpty() && data.front() == 0x10)
                    server->sendBinaryMessage(data.mid(1));
            });
            connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString &text) {
                if (text == QLatin1String("ping")) {
                    ++m_pings;
                    if (answerPings)
                        ws->sendTextMessage(QStringLiteral("pong"));
                }
            });
            connect(ws, &QWebSocket::disconnected, this, [this, ws, roomId] {
                m_lastPhoneCloseCode = int(ws->closeCode());
                m_lastPhoneCloseReason = ws->closeReason();
                if (m_rooms.value(roomId).phone == ws) {
                    m_rooms[roomId].phone = nullptr;
                    if (QWebSocket *server = m_rooms.value(roomId).server)
                        server->sendTextMessage(QStringLiteral("phone-closed"));
                    Q_EMIT phoneClosed(roomId);
                }
                ws->deleteLater();
            });
            if (r.server)
                r.server->sendTextMessage(QStringLiteral("phone-open"));
            Q_EMIT phoneOpened(roomId);
        }
    }
}

void TestRelay::closePhone(const QString &roomId, int code, const QString &reason)
{
    if (QWebSocket *phone = m_rooms.value(roomId).phone)
        phone->close(QWebSocketProtocol::CloseCode(code), reason);
}

void TestRelay::sendRawToPhone(const QString &roomId, const QByteArray &bytes)
{
    if (QWebSocket *phone = m_rooms.value(roomId).phone)
        phone->sendBinaryMessage(bytes);
}

void TestRelay::sendTextToPhone(const QString &roomId, const QString &text)
{
    if (QWebSocket *phone = m_rooms.value(roomId).phone)
        phone->sendTextMessage(text);
}

bool TestRelay::hasPhone(const QString &roomId) const
{
    return m_rooms.value(roomId).phone != nullptr;
}

} // namespace halvery::test
