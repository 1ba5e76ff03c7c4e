#include "net/socket/DirectSocketDialer.h"

#include "net/Completion.h"
#include "net/NetworkError.h"

#include <QtCore/QRandomGenerator>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>

namespace halvery {

namespace {

NetworkError::Code codeFor(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return NetworkError::CannotConnectToHost;
    case QAbstractSocket::HostNotFoundError:
        return NetworkError::CannotFindHost;
    case QAbstractSocket::RemoteHostClosedError:
        return NetworkError::NetworkConnectionLost;
    case QAbstractSocket::SocketTimeoutError:
        return NetworkError::TimedOut;
    case QAbstractSocket::SslHandshakeFailedError:
        return NetworkError::SecureConnectionFailed;
    case QAbstractSocket::NetworkError:
        return NetworkError::NetworkConnectionLost;
    default:
        return NetworkError::Unknown;
    }
}

constexpr qint64 kProbeTimeoutMs = 10'000;

} // namespace

std::shared_ptr<SocketConnection> DirectSocketDialer::connection(const HTTPRequest &request)
{
    return std::make_shared<DirectSocketConnection>(request, m_clock);
}

DirectSocketConnection::DirectSocketConnection(HTTPRequest request, Clock &clock)
    : m_request(std::move(request))
    , m_clock(clock)
    , m_socket(new QWebSocket)
{
    QWebSocket *socket = m_socket.get();
    QObject::connect(socket, &QWebSocket::connected, socket, [this] {
        m_opened = true;
        m_handshakeTimer.cancel();
        HTTPResponse response;
        response.status = 101;
        response.url = m_request.url;
        m_response = response;
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
        [this](const QString &text) { m_inbox.yield(SocketMessage::text(text.toUtf8())); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
        [this](const QByteArray &bytes) { m_inbox.yield(SocketMessage::binary(bytes)); });
    QObject::connect(socket, &QWebSocket::pong, socket, [this](quint64, const QByteArray &payload) {
        // Pongs carry their ping's number; a pong for a ping given up on is
        // matched to nothing.
        const auto it = std::find_if(
            m_pendingPongs.begin(), m_pendingPongs.end(), [&](const auto &entry) { return entry.first == payload; });
        if (it == m_pendingPongs.end())
            return;
        SocketCompletion handler = std::move(it->second);
        m_pendingPongs.erase(it);
        handler(nullptr); // last: the connection may be gone after it
    });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
        [this](QAbstractSocket::SocketError) { failFromSocket(); });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [this] {
        if (!m_ended && !m_cancelled && m_opened)
            m_closeCode = int(m_socket->closeCode());
        failFromSocket();
    });
}

void DirectSocketConnection::LaterDeleter::operator()(QWebSocket *socket) const
{
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

DirectSocketConnection::~DirectSocketConnection()
{
    m_handshakeTimer.cancel();
    failPendingPongs(std::make_exception_ptr(NetworkError(NetworkError::Cancelled)));
    if (!m_error)
        m_error = std::make_exception_ptr(NetworkError(NetworkError::Cancelled));
    m_inbox.finish();
}

void DirectSocketConnection::setMaximumMessageSize(qint64 bytes)
{
    m_maximumMessageSize = bytes;
    m_socket->setMaxAllowedIncomingMessageSize(quint64(bytes));
    m_socket->setMaxAllowedIncomingFrameSize(quint64(bytes));
}

void DirectSocketConnection::resume()
{
    QNetworkRequest request(m_request.url);
    for (const auto &[name, value] : std::as_const(m_request.headers))
        request.setRawHeader(name, value);
    std::weak_ptr<DirectSocketConnection> weak = weak_from_this();
    m_handshakeTimer = m_clock.schedule(m_request.timeoutMs, [this, weak] {
        const auto keep = weak.lock();
        if (!keep || m_opened || m_ended)
            return;
        m_ended = true; // the abort's signals are ours
        m_socket->abort();
        m_ended = false;
        fail(std::make_exception_ptr(NetworkError(NetworkError::TimedOut)));
    });
    m_socket->open(request);
}

QCoro::Task<SocketMessage> DirectSocketConnection::receive()
{
    std::optional<SocketMessage> message = co_await m_inbox.next();
    if (!message)
        std::rethrow_exception(m_error ? m_error : std::make_exception_ptr(NetworkError(NetworkError::Unknown)));
    co_return std::move(*message);
}

void DirectSocketConnection::send(SocketMessage message, SocketCompletion done)
{
    if (m_ended || !m_opened) {
        if (done)
            done(std::make_exception_ptr(NetworkError(NetworkError::NetworkConnectionLost)));
        return;
    }
    const qint64 written = message.kind == SocketMessage::Kind::Text
        ? m_socket->sendTextMessage(QString::fromUtf8(message.data))
        : m_socket->sendBinaryMessage(message.data);
    if (done)
        done(written < 0 ? std::make_exception_ptr(NetworkError(NetworkError::NetworkConnectionLost)) : nullptr);
}

void DirectSocketConnection::sendPing(SocketCompletion pong)
{
    if (m_ended) {
        pong(std::make_exception_ptr(NetworkError(NetworkError::NetworkConnectionLost)));
        return;
    }
    const QByteArray payload = QByteArray::number(++m_pingCount);
    m_pendingPongs.emplace_back(payload, std::move(pong));
    m_socket->ping(payload);
}

void DirectSocketConnection::cancel(int closeCode, QByteArray reason)
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (m_opened && !m_ended)
        m_socket->close(QWebSocketProtocol::CloseCode(closeCode), QString::fromUtf8(reason));
    else if (!m_ended)
        m_socket->abort();
    fail(std::make_exception_ptr(NetworkError(NetworkError::Cancelled))); // last: may end the connection's life
}

void DirectSocketConnection::failFromSocket()
{
    if (m_ended || m_cancelled)
        return;
    const QAbstractSocket::SocketError socketError = m_socket->error();
    NetworkError::Code code = codeFor(socketError);
    QString description = code == NetworkError::Unknown ? m_socket->errorString() : QString();
    if (m_opened && m_closeCode > 0 && m_closeCode != QWebSocketProtocol::CloseCodeNormal) {
        code = NetworkError::NetworkConnectionLost;
        description = QStringLiteral("The server closed the connection (code %1).").arg(m_closeCode);
    }
    auto failure = std::make_exception_ptr(NetworkError(code, description));
    if (!m_opened && !m_cancelled && socketError != QAbstractSocket::HostNotFoundError) {
        // The opening failed; a refused handshake and a refused TCP connection
        // look alike here, so repeat the handshake to learn the status.
        m_ended = true;
        probeAndFail(failure);
        return;
    }
    fail(failure);
}

void DirectSocketConnection::fail(std::exception_ptr error)
{
    m_ended = true;
    m_handshakeTimer.cancel();
    if (!m_error)
        m_error = std::move(error);
    failPendingPongs(m_error);
    m_inbox.finish();
}

void DirectSocketConnection::failPendingPongs(const std::exception_ptr &error)
{
    auto pending = std::exchange(m_pendingPongs, {});
    for (auto &entry : pending)
        entry.second(error);
}

QCoro::Task<void> DirectSocketConnection::probeAndFail(std::exception_ptr error)
{
    std::weak_ptr<DirectSocketConnection> weak = weak_from_this();
    std::optional<HTTPResponse> response = co_await probeHandshake(m_request, m_clock, kProbeTimeoutMs);
    const auto keep = weak.lock();
    if (!keep)
        co_return;
    if (response && response->status != 101) {
        m_response = response;
        error = std::make_exception_ptr(NetworkError(NetworkError::BadServerResponse,
            QStringLiteral("The server refused the connection (HTTP %1).").arg(response->status)));
    }
    if (!m_error)
        m_error = error;
    m_ended = false;
    fail(m_error);
}

QCoro::Task<std::optional<HTTPResponse>> probeHandshake(HTTPRequest request, Clock &clock, qint64 timeoutMs)
{
    const QUrl url = request.url;
    const bool secure = url.scheme().compare(QLatin1String("wss"), Qt::CaseInsensitive) == 0
        || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    auto socket = std::shared_ptr<QSslSocket>(new QSslSocket, [](QSslSocket *s) {
        s->disconnect();
        s->abort();
        s->deleteLater();
    });
    auto head = std::make_shared<Completion<bool>>();
    auto buffer = std::make_shared<QByteArray>();

    QByteArray key(16, Qt::Uninitialized);
    for (char &c : key)
        c = char(QRandomGenerator::global()->bounded(256));
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    QByteArray text = "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: "
        + key.toBase64() + "\r\n";
    for (const auto &[name, value] : std::as_const(request.headers))
        text += name + ": " + value + "\r\n";
    text += "\r\n";

    QObject::connect(socket.get(), &QAbstractSocket::readyRead, socket.get(), [socket = socket.get(), head, buffer] {
        buffer->append(socket->readAll());
        if (buffer->contains("\r\n\r\n"))
            head->resolve(true);
    });
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, socket.get(),
        [head](QAbstractSocket::SocketError) { head->resolve(false); });
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, socket.get(), [head] { head->resolve(false); });
    const auto sendHead = [socket = socket.get(), text] { socket->write(text); };
    if (secure) {
        QObject::connect(socket.get(), &QSslSocket::encrypted, socket.get(), sendHead);
        socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        QObject::connect(socket.get(), &QAbstractSocket::connected, socket.get(), sendHead);
        socket->connectToHost(url.host(), quint16(url.port(80)));
    }
    TimerHandle timer = clock.schedule(timeoutMs, [head] { head->resolve(false); });
    co_await head->wait();
    timer.cancel();

    const qsizetype end = buffer->indexOf("\r\n\r\n");
    if (end < 0)
        co_return std::nullopt;
    const QList<QByteArray> lines = buffer->left(end).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool ok = false;
    HTTPResponse response;
    response.httpVersion = statusLine.value(0);
    response.status = statusLine.value(1).toInt(&ok);
    response.url = url;
    if (!ok || !response.httpVersion.startsWith("HTTP/"))
        co_return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            response.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    co_return response;
}

} // namespace halvery
