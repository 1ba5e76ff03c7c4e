#include "net/socket/TcpWebSocket.h"

#include "net/BufferPool.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QtEndian>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <cstring>

namespace halvery {

namespace {

constexpr qint64 kMaxHandshakeBytes = 64 * 1024;
constexpr quint8 kFin = 0x80;
constexpr quint8 kMaskBit = 0x80;

// XORs `data` with the four-byte key, eight bytes at a time.
void applyMask(char *data, qsizetype size, const uchar key[4])
{
    quint32 key32 = 0;
    memcpy(&key32, key, 4);
    const quint64 key64 = quint64(key32) | (quint64(key32) << 32);
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        memcpy(&word, data + i, 8);
        word ^= key64;
        memcpy(data + i, &word, 8);
    }
    for (; i < size; ++i)
        data[i] = char(uchar(data[i]) ^ key[i & 3]);
}

QByteArray headerValue(const QList<QByteArray> &lines, QByteArrayView name)
{
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && QByteArrayView(line).first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

TcpWebSocket::TcpWebSocket(Clock &clock, Handlers handlers, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_handlers(std::move(handlers))
{
}

TcpWebSocket::~TcpWebSocket()
{
    m_closeTimer.cancel();
    if (m_socket) {
        m_socket->disconnect(this);
        // What was written is handed to the system before the socket goes.
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->flush();
        m_socket->abort();
    }
}

void TcpWebSocket::open(const QUrl &url, const HeaderFields &headers)
{
    if (m_state != State::idle)
        return;
    const bool secure = url.scheme().compare(QLatin1String("wss"), Qt::CaseInsensitive) == 0;
    const int port = url.port(secure ? 443 : 80);
    QSslSocket *tls = nullptr;
    if (secure) {
        tls = new QSslSocket(this);
        m_socket = tls;
        m_tls = true;
        connect(tls, &QSslSocket::encrypted, this, &TcpWebSocket::onConnected);
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &TcpWebSocket::onConnected);
    }
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpWebSocket::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpWebSocket::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TcpWebSocket::onSocketError);

    QByteArray key(16, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(key.data()), 4);
    m_key = key.toBase64();

    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != (secure ? 443 : 80))
        host += ':' + QByteArray::number(url.port());
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    m_requestText = "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key
        + "\r\nSec-WebSocket-Version: 13\r\n";
    for (const auto &[name, value] : headers)
        m_requestText += name + ": " + value + "\r\n";
    m_requestText += "\r\n";

    m_state = State::connecting;
    if (tls)
        tls->connectToHostEncrypted(url.host(), quint16(port));
    else
        // Unbuffered: a payload is read from the kernel straight into its
        // message's buffer, and a frame is written without a copy.
        m_socket->connectToHost(url.host(), quint16(port), QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void TcpWebSocket::onConnected()
{
    if (m_state != State::connecting)
        return;
    // Whole frames are written at once: nothing gains from Nagle, and small
    // messages (credit, pings) must not wait for it.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_state = State::handshaking;
    const QByteArray request = std::exchange(m_requestText, {});
    // An unbuffered socket that cannot take the request closes itself without
    // a word: the connection ends here rather than at the handshake timeout.
    if (m_socket->write(request) != request.size())
        fail(m_socket->error(), m_socket->errorString());
}

void TcpWebSocket::onReadyRead()
{
    QPointer<TcpWebSocket> guard(this);
    m_sliceRead = 0;
    while (guard && m_socket) {
        if (m_sliceRead >= kReadSliceBytes) {
            // What is left comes in the next turn. What is still in the
            // system's buffer, the socket tells of again when the loop next
            // looks (its read notifier is on again after each read); a TLS
            // socket holds what it decrypted in its own buffer, and bytes read
            // past the handshake are held here: of those nothing more is said.
            if (m_tls || !m_pending.isEmpty())
                continueReadingLater();
            return;
        }
        bool progressed = false;
        switch (m_state) {
        case State::handshaking:
            progressed = readHandshake();
            break;
        case State::open:
        case State::closing:
            // Nothing is read after the peer's close or a broken frame.
            if (m_closedByPeer || m_broken)
                return;
            progressed = m_remaining > 0 ? readPayload() : readFrameHeader();
            break;
        default:
            return;
        }
        if (!progressed)
            return;
    }
}

void TcpWebSocket::continueReadingLater()
{
    if (m_readQueued)
        return;
    m_readQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_readQueued = false;
            onReadyRead();
        },
        Qt::QueuedConnection);
}

bool TcpWebSocket::readHandshake()
{
    char chunk[4096];
    const qint64 read = pull(chunk, sizeof chunk);
    if (read <= 0)
        return false;
    m_pending.append(chunk, read);
    const qsizetype end = m_pending.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_pending.size() >= kMaxHandshakeBytes)
            fail(QAbstractSocket::UnknownSocketError, QStringLiteral("The WebSocket handshake reply is too long."));
        return true;
    }
    // What follows the reply is the first frames'.
    const QByteArray head = m_pending.left(end + 4);
    m_pending.remove(0, end + 4);
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    const QList<QByteArray> statusLine = lines.value(0).split(' ');
    bool ok = false;
    const int status = statusLine.value(1).toInt(&ok);
    if (!statusLine.value(0).startsWith("HTTP/1.") || !ok) {
        fail(QAbstractSocket::UnknownSocketError, QStringLiteral("The WebSocket handshake reply is not HTTP."));
        return false;
    }
    if (status != 101) {
        m_refusedStatus = status;
        fail(QAbstractSocket::ConnectionRefusedError,
            QStringLiteral("The server refused the WebSocket handshake (status code: %1).").arg(status));
        return false;
    }
    const QByteArray accept
        = QCryptographicHash::hash(QByteArray(m_key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"), QCryptographicHash::Sha1)
              .toBase64();
    if (headerValue(lines, "upgrade").compare("websocket", Qt::CaseInsensitive) != 0
        || !headerValue(lines, "connection").toLower().contains("upgrade")
        || headerValue(lines, "sec-websocket-accept") != accept) {
        fail(QAbstractSocket::UnknownSocketError, QStringLiteral("The server's WebSocket handshake is invalid."));
        return false;
    }
    m_state = State::open;
    QPointer<TcpWebSocket> guard(this);
    if (m_handlers.opened && !m_silent)
        m_handlers.opened();
    return bool(guard);
}

bool TcpWebSocket::readFrameHeader()
{
    // The header arrives in up to three steps: its first two bytes tell its
    // length.
    const auto headerSize = [this] {
        const quint8 shortLength = m_head[1] & 0x7F;
        return 2 + (shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0) + ((m_head[1] & kMaskBit) ? 4 : 0);
    };
    const qsizetype wanted = m_headSize < 2 ? 2 : headerSize();
    const qint64 read = pull(reinterpret_cast<char *>(m_head) + m_headSize, wanted - m_headSize);
    if (read <= 0)
        return false;
    m_headSize += qsizetype(read);
    if (m_headSize < 2 || m_headSize < headerSize())
        return true;
    m_headSize = 0;
    const uchar *head = m_head;
    const bool masked = head[1] & kMaskBit;
    const quint8 shortLength = head[1] & 0x7F;

    const quint8 opcode = head[0] & 0x0F;
    const bool fin = head[0] & kFin;
    quint64 length = shortLength;
    if (shortLength == 126)
        length = qFromBigEndian<quint16>(head + 2);
    else if (shortLength == 127)
        length = qFromBigEndian<quint64>(head + 2);
    if (head[0] & 0x70) {
        failConnection(1002, "reserved bits set");
        return false;
    }
    if (masked) {
        failConnection(1002, "masked frame from the server");
        return false;
    }
    if (length > quint64(std::numeric_limits<qint64>::max())) {
        failConnection(1002, "bad frame length");
        return false;
    }
    m_opcode = opcode;
    m_fin = fin;
    if (opcode & 0x08) {
        if (!fin || length > 125 || (opcode != closeFrame && opcode != pingFrame && opcode != pongFrame)) {
            failConnection(1002, "bad control frame");
            return false;
        }
        m_control = QByteArray(qsizetype(length), Qt::Uninitialized);
    } else {
        if (opcode != continuation && opcode != text && opcode != binary) {
            failConnection(1002, "unknown opcode");
            return false;
        }
        if ((opcode == continuation) != m_inMessage) {
            failConnection(1002, "bad fragment");
            return false;
        }
        const qint64 held = m_inMessage ? m_message.size() : 0;
        if (qint64(length) > m_maximumMessageSize - held) {
            failConnection(1009, "message too big");
            return false;
        }
        if (!m_inMessage) {
            m_inMessage = true;
            m_messageOpcode = opcode;
            // The message's own buffer: the payload is read into it.
            m_message = BufferPool::take(qsizetype(length));
        } else if (length > 0) {
            m_message.resize(held + qsizetype(length));
        }
    }
    m_remaining = qint64(length);
    if (m_remaining == 0)
        frameComplete();
    return true;
}

bool TcpWebSocket::readPayload()
{
    QByteArray &target = (m_opcode & 0x08) ? m_control : m_message;
    char *to = target.data() + (target.size() - m_remaining);
    const qint64 read = pull(to, m_remaining);
    if (read <= 0)
        return false;
    m_remaining -= read;
    if (m_remaining == 0)
        frameComplete();
    return true;
}

qint64 TcpWebSocket::pull(char *to, qint64 size)
{
    size = std::min(size, std::max<qint64>(kReadSliceBytes - m_sliceRead, 1));
    if (!m_pending.isEmpty()) {
        const qint64 n = std::min<qint64>(size, m_pending.size());
        memcpy(to, m_pending.constData(), size_t(n));
        m_pending.remove(0, qsizetype(n));
        m_sliceRead += n;
        return n;
    }
    const qint64 read = m_socket->read(to, size);
    if (read < 0) {
        // An unbuffered socket learns of the peer's end here.
        fail(m_socket->error(), m_socket->errorString());
        return -1;
    }
    m_sliceRead += read;
    return read;
}

void TcpWebSocket::frameComplete()
{
    if (m_opcode & 0x08) {
        handleControl(m_opcode, std::exchange(m_control, {}));
        return;
    }
    if (!m_fin)
        return;
    m_inMessage = false;
    QByteArray message = std::exchange(m_message, {});
    const Kind kind = m_messageOpcode == text ? Kind::text : Kind::binary;
    if (kind == Kind::text && !QUtf8StringView(message).isValidUtf8()) {
        failConnection(1007, "invalid UTF-8");
        return;
    }
    if (m_handlers.message && !m_silent)
        m_handlers.message(kind, std::move(message));
}

void TcpWebSocket::handleControl(quint8 opcode, const QByteArray &payload)
{
    if (opcode == pingFrame) {
        if (m_state == State::open)
            writeFrame(pongFrame, payload);
        return;
    }
    if (opcode == pongFrame) {
        if (m_handlers.pong && !m_silent)
            m_handlers.pong(payload);
        return;
    }
    // The peer's close.
    if (payload.size() == 1) {
        failConnection(1002, "bad close frame");
        return;
    }
    m_closedByPeer = true;
    if (!m_closeCode && payload.size() >= 2) {
        m_closeCode = qFromBigEndian<quint16>(payload.constData());
        m_closeReason = payload.mid(2);
    }
    if (m_state == State::open) {
        // Answered with the same code; the server then drops the connection.
        if (!writeFrame(closeFrame, payload.left(2)))
            return;
        m_state = State::closing;
    }
    m_closeTimer.cancel();
    m_socket->disconnectFromHost();
}

bool TcpWebSocket::send(Kind kind, QByteArray payload)
{
    if (m_state != State::open)
        return false;
    return writeFrame(kind == Kind::text ? text : binary, std::move(payload));
}

bool TcpWebSocket::ping(QByteArray payload)
{
    if (m_state != State::open || payload.size() > 125)
        return false;
    return writeFrame(pingFrame, std::move(payload));
}

bool TcpWebSocket::writeFrame(quint8 opcode, QByteArray payload)
{
    const qsizetype size = payload.size();
    char header[kHeaderRoom];
    qsizetype headerSize = 2;
    header[0] = char(kFin | opcode);
    if (size < 126) {
        header[1] = char(kMaskBit | size);
    } else if (size <= 0xFFFF) {
        header[1] = char(kMaskBit | 126);
        qToBigEndian<quint16>(quint16(size), header + 2);
        headerSize = 4;
    } else {
        header[1] = char(kMaskBit | 127);
        qToBigEndian<quint64>(quint64(size), header + 2);
        headerSize = 10;
    }
    const quint32 key = QRandomGenerator::global()->generate();
    memcpy(header + headerSize, &key, 4);
    applyMask(payload.data(), size, reinterpret_cast<const uchar *>(header + headerSize));
    headerSize += 4;
    // Into the room in front of the payload when the sender left it; one
    // buffer, which the socket keeps as it is rather than copying it.
    payload.prepend(QByteArrayView(header, headerSize));
    // The end a failed write brings reaches the handlers in the next turn,
    // never inside the sender's call.
    const QScopedValueRollback writing(m_writing, true);
    const qint64 written = m_socket->write(payload);
    if (written == payload.size())
        m_socket->flush();
    if (written != payload.size() || m_socket->state() == QAbstractSocket::UnconnectedState) {
        // A write the system refused (a reset or closed connection) or took
        // only in part ends the connection as reading its end does: an
        // unbuffered socket closes itself on such a write without a signal,
        // and no read would ever tell of it.
        fail(m_socket->error(), m_socket->errorString());
        return false;
    }
    // Unless the socket still holds it to write later.
    BufferPool::give(std::move(payload));
    return true;
}

void TcpWebSocket::close(quint16 code, const QByteArray &reason)
{
    if (!m_closeCode) {
        m_closeCode = code;
        m_closeReason = reason.left(123);
    }
    if (m_state == State::open) {
        QByteArray payload(2, Qt::Uninitialized);
        qToBigEndian<quint16>(code, payload.data());
        payload += reason.left(123);
        if (!writeFrame(closeFrame, payload))
            return;
        m_state = State::closing;
        QPointer<TcpWebSocket> guard(this);
        m_closeTimer = m_clock.schedule(kCloseWaitMs, [guard] {
            if (guard)
                guard->abort();
        });
        return;
    }
    if (m_state != State::closing)
        abort();
}

void TcpWebSocket::abort()
{
    if (m_state == State::ended)
        return;
    QPointer<TcpWebSocket> guard(this);
    if (m_socket)
        m_socket->abort();
    if (guard)
        end();
}

void TcpWebSocket::abortSilently()
{
    m_silent = true;
    abort();
}

void TcpWebSocket::failConnection(int code, const char *reason)
{
    if (m_errorString.isEmpty())
        m_errorString = QString::fromLatin1(reason);
    // Nothing after a broken frame can be read as frames: the close goes
    // out and the connection with it, without waiting for an answer.
    m_broken = true;
    const bool wasOpen = m_state == State::open;
    close(quint16(code), QByteArray(reason));
    if (wasOpen && m_state == State::closing) {
        m_closeTimer.cancel();
        m_socket->disconnectFromHost();
    }
}

void TcpWebSocket::fail(QAbstractSocket::SocketError error, const QString &text)
{
    if (m_errorString.isEmpty()) {
        m_error = error;
        m_errorString = text;
    }
    abort();
}

void TcpWebSocket::onDisconnected()
{
    if (m_errorString.isEmpty()) {
        m_error = m_socket->error();
        m_errorString = m_socket->errorString();
    }
    end();
}

void TcpWebSocket::onSocketError(QAbstractSocket::SocketError error)
{
    if (m_errorString.isEmpty()) {
        m_error = error;
        m_errorString = m_socket->errorString();
    }
    // A connection that never opened sends no disconnected().
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        end();
}

void TcpWebSocket::end()
{
    if (m_state == State::ended)
        return;
    m_state = State::ended;
    m_closeTimer.cancel();
    if (m_writing) {
        // Ended by a write: the sender hears of it from the write's result
        // now and from `ended` once its call has returned.
        QMetaObject::invokeMethod(this, &TcpWebSocket::reportEnded, Qt::QueuedConnection);
        return;
    }
    reportEnded();
}

void TcpWebSocket::reportEnded()
{
    if (m_handlers.ended && !m_silent)
        m_handlers.ended();
}

} // namespace halvery
