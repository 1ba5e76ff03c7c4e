/*
 * Wraps one TcpWebSocket per connection and turns its callbacks into awaitable messages, ping
 * completions and a single final error. Incoming messages go through m_inbox to receive(); a
 * timeout, a cancel and the socket's own end all meet in fail(), which keeps the first error,
 * fails the waiting pings and finishes the inbox. The m_opened, m_ended and m_cancelled flags
 * decide which of these reports counts, so they are set before the calls that may report back.
 */
#include "net/socket/DirectSocketDialer.h"

#include "net/NetLog.h"
#include "net/NetworkError.h"

#include "net/socket/TcpWebSocket.h"

namespace halvery {

namespace {

// Codes that fall to Unknown make failFromSocket() add the socket's own error text, since the code
// alone would say nothing.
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

// A close reason is at most 123 bytes; kept short in any case.
constexpr qsizetype kMaxReasonInLog = 123;

} // namespace

std::shared_ptr<SocketConnection> DirectSocketDialer::connection(const HTTPRequest &request)
{
    return std::make_shared<DirectSocketConnection>(request, m_clock);
}

DirectSocketConnection::DirectSocketConnection(HTTPRequest request, Clock &clock)
    : m_request(std::move(request))
    , m_clock(clock)
{
    TcpWebSocket::Handlers handlers;
    handlers.opened = [this] {
        m_opened = true;
        m_handshakeTimer.cancel();
        HTTPResponse response;
        response.status = 101;
        response.url = m_request.url;
        m_response = response;
    };
    handlers.message = [this](TcpWebSocket::Kind kind, QByteArray data) {
        m_inbox.yield(kind == TcpWebSocket::Kind::text ? SocketMessage::text(std::move(data))
                                                       : SocketMessage::binary(std::move(data)));
    };
    handlers.pong = [this](QByteArray payload) {
        // Pongs carry their ping's number; a pong for a ping given up on is
        // matched to nothing.
        const auto it = std::find_if(
            m_pendingPongs.begin(), m_pendingPongs.end(), [&](const auto &entry) { return entry.first == payload; });
        if (it == m_pendingPongs.end())
            return;
        // Taken out and erased before the call: the handler may send another ping or end the
        // connection, and either changes the deque.
        SocketCompletion handler = std::move(it->second);
        m_pendingPongs.erase(it);
        handler(nullptr); // last: the connection may be gone after it
    };
    handlers.ended = [this] { onEnded(); };
    m_socket.reset(new TcpWebSocket(clock, std::move(handlers)));
    // The socket starts with this class's default limit, so the two agree even if no caller sets
    // one.
    m_socket->setMaximumMessageSize(m_maximumMessageSize);
}

void DirectSocketConnection::LaterDeleter::operator()(TcpWebSocket *socket) const
{
    // Its handlers reach the connection: none runs once the connection goes.
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abortSilently();
    socket->deleteLater();
}

DirectSocketConnection::~DirectSocketConnection()
{
    m_handshakeTimer.cancel();
    failPendingPongs(std::make_exception_ptr(NetworkError(NetworkError::Cancelled)));
    // An error recorded earlier stays. It has to be in place before the inbox finishes, because
    // receive() looks it up once the stream gives no more messages.
    if (!m_error)
        m_error = std::make_exception_ptr(NetworkError(NetworkError::Cancelled));
    m_inbox.finish();
}

void DirectSocketConnection::setMaximumMessageSize(qint64 bytes)
{
    m_maximumMessageSize = bytes;
    m_socket->setMaximumMessageSize(bytes);
}

void DirectSocketConnection::resume()
{
    TcpWebSocket::HeaderFields headers;
    for (const auto &[name, value] : std::as_const(m_request.headers))
        headers.append({ name, value });
    // The timer holds the connection weakly, so a pending timeout does not prolong its life; the
    // lock keeps it alive while the callback runs.
    std::weak_ptr<DirectSocketConnection> weak = weak_from_this();
    m_handshakeTimer = m_clock.schedule(m_request.timeoutMs, [this, weak] {
        const auto keep = weak.lock();
        if (!keep || m_opened || m_ended)
            return;
        // With the flag set, an end reported during abort() is ignored by failFromSocket(), and
        // the recorded error becomes TimedOut rather than the result of the abort.
        m_ended = true; // the abort's report is ours
        m_socket->abort();
        m_ended = false;
        fail(std::make_exception_ptr(NetworkError(NetworkError::TimedOut)));
    });
    m_socket->open(m_request.url, headers);
}

QCoro::Task<SocketMessage> DirectSocketConnection::receive()
{
    std::optional<SocketMessage> message = co_await m_inbox.next();
    // An empty result means the inbox is finished. Rethrowing a null exception_ptr is undefined,
    // hence the Unknown fallback.
    if (!message)
        std::rethrow_exception(m_error ? m_error : std::make_exception_ptr(NetworkError(NetworkError::Unknown)));
    co_return std::move(*message);
}

void DirectSocketConnection::send(SocketMessage message, SocketCompletion done)
{
    // Nothing is queued for later: a message sent before the handshake completes fails at once,
    // just as one sent after the end does.
    if (m_ended || !m_opened) {
        if (done)
            done(std::make_exception_ptr(NetworkError(NetworkError::NetworkConnectionLost)));
        return;
    }
    // Raw bytes are moved through without conversion when the message has no decoded text;
    // otherwise its text is encoded as UTF-8.
    const bool written = m_socket->send(
        message.kind == SocketMessage::Kind::Text ? TcpWebSocket::Kind::text : TcpWebSocket::Kind::binary,
        message.decodedText.isNull() ? std::move(message.data) : message.utf8());
    // Success means that the socket took the message, not that the server received it.
    if (done)
        done(written ? nullptr : std::make_exception_ptr(NetworkError(NetworkError::NetworkConnectionLost)));
}

void DirectSocketConnection::sendPing(SocketCompletion pong)
{
    if (m_ended) {
        pong(std::make_exception_ptr(NetworkError(NetworkError::NetworkConnectionLost)));
        return;
    }
    // Payloads count up as "1", "2", "3", so each pong finds its own ping. The entry is stored
    // before the ping goes out, so it is there whenever the answer comes.
    const QByteArray payload = QByteArray::number(++m_pingCount);
    m_pendingPongs.emplace_back(payload, std::move(pong));
    m_socket->ping(payload);
}

// The first cancel wins. An open connection is closed with the given code, one still in its
// handshake is dropped without a report, and one that has already ended keeps its earlier error.
// Setting m_cancelled first makes onEnded() ignore what the close reports later.
void DirectSocketConnection::cancel(int closeCode, QByteArray reason)
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (m_opened && !m_ended)
        m_socket->close(quint16(closeCode), reason);
    else if (!m_ended)
        m_socket->abortSilently();
    fail(std::make_exception_ptr(NetworkError(NetworkError::Cancelled))); // last: may end the connection's life
}

void DirectSocketConnection::onEnded()
{
    // Recorded only for an opened connection that the other side or the socket itself ended; after
    // a local cancel or a timeout closeCode() stays Invalid.
    if (!m_ended && !m_cancelled && m_opened)
        m_closeCode = m_socket->closeCode().value_or(CloseCode::Invalid);
    failFromSocket();
}

void DirectSocketConnection::failFromSocket()
{
    if (m_ended || m_cancelled)
        return;
    NetworkError::Code code = codeFor(m_socket->error());
    QString description = code == NetworkError::Unknown ? m_socket->errorString() : QString();
    // The close code says more than the socket error, so it takes over. For example, code 1009
    // with the reason "too big" gives NetworkConnectionLost and "The connection closed with code
    // 1009: too big".
    if (m_opened && m_closeCode > 0 && m_closeCode != CloseCode::NormalClosure) {
        // Either side may have closed: the server, or this client over a
        // frame it refused (1009 for one above the size limit).
        code = NetworkError::NetworkConnectionLost;
        const QString reason = cappedText(QString::fromUtf8(m_socket->closeReason()), kMaxReasonInLog);
        description = reason.isEmpty()
            ? QStringLiteral("The connection closed with code %1.").arg(m_closeCode)
            : QStringLiteral("The connection closed with code %1: %2").arg(m_closeCode).arg(reason);
    } else if (m_opened && m_socket->closeCode()) {
        // A normal closure is still a lost connection to the reader, but gets no description.
        code = NetworkError::NetworkConnectionLost;
    }
    // Before the handshake is done an HTTP status may explain the end. A 401 is stored as the
    // response, where the owner can read it, and the error becomes BadServerResponse with "The
    // server refused the connection (HTTP 401)."
    if (!m_opened) {
        if (const std::optional<int> status = m_socket->refusedStatus()) {
            HTTPResponse response;
            response.status = *status;
            response.url = m_request.url;
            m_response = response;
            code = NetworkError::BadServerResponse;
            description = QStringLiteral("The server refused the connection (HTTP %1).").arg(*status);
        }
    }
    fail(std::make_exception_ptr(NetworkError(code, withoutCredentials(description, m_request.url))));
}

// May run more than once, for example when cancel() follows a lost connection: the first error
// stays. m_ended is set first so that a ping handler that sends again is refused at once, and the
// error is set before the inbox finishes because receive() rethrows it.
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
    // The list is emptied before any handler runs, so a handler cannot disturb the loop and each
    // one is called once.
    auto pending = std::exchange(m_pendingPongs, {});
    for (auto &entry : pending)
        entry.second(error);
}

} // namespace halvery
