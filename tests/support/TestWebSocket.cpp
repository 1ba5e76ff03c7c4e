/*
 * Runs one end of a WebSocket as a state machine driven by the socket's signals. Each readyRead
 * enters one loop, which picks the next step from the state: handshake, frame header or payload.
 * The handshake leaves surplus bytes in the staging buffer, the header step chooses the buffer the
 * payload goes to, and the payload step fills it and completes the frame. Sent frames go through
 * one writer, and the ways a connection can finish meet in one function that reports it once.
 * Handlers run inside the loop, so state is settled before they are called.
 */
#include "support/TestWebSocket.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QtEndian>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>

namespace halvery::test {

namespace {

constexpr qsizetype kStaging = 4096;
// A head that grows past this without its closing blank line aborts the connection, which keeps
// m_head bounded.
constexpr qsizetype kMaxHead = 64 * 1024;
constexpr quint8 kFin = 0x80;
constexpr quint8 kMaskBit = 0x80;
// Bit 0x08 sets the control opcodes (8, 9, 10) apart from the data ones; takeHeader and
// frameComplete test that bit.
enum Opcode : quint8 { continuation = 0, text = 1, binary = 2, closeFrame = 8, pingFrame = 9, pongFrame = 10 };

// XORs `size` bytes with the key, starting at byte `phase` of the key,
// eight bytes at a time.
void applyMask(char *data, qint64 size, const uchar key[4], qint64 phase)
{
    uchar turned[4];
    // A phase of 5 starts at key[1] and gives the order 1, 2, 3, 0, so a payload that arrives in
    // pieces is unmasked as one run.
    for (int i = 0; i < 4; ++i)
        turned[i] = key[(phase + i) & 3];
    quint32 key32 = 0;
    memcpy(&key32, turned, 4);
    // The key fills both halves of the word, and key and data both go through memcpy, so the
    // result is the same in either byte order and the data needs no alignment.
    const quint64 key64 = quint64(key32) | (quint64(key32) << 32);
    qint64 i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        memcpy(&word, data + i, 8);
        word ^= key64;
        memcpy(data + i, &word, 8);
    }
    // The word loop stops at a multiple of eight, so i & 3 still matches the turned key for the
    // last bytes.
    for (; i < size; ++i)
        data[i] = char(uchar(data[i]) ^ turned[i & 3]);
}

QByteArray acceptFor(const QByteArray &key)
{
    // The key's base64 text is hashed as it stands, not the 16 bytes it encodes. The raw 20-byte
    // digest then becomes 28 characters.
    return QCryptographicHash::hash(QByteArray(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"), QCryptographicHash::Sha1)
        .toBase64();
}

// The head's lines after the first, as (lower-case name, value).
QList<std::pair<QByteArray, QByteArray>> headerFields(const QList<QByteArray> &lines)
{
    QList<std::pair<QByteArray, QByteArray>> fields;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Split at the first colon only, so "Host: a:80" keeps "a:80" as its value. Lines with no
        // colon or an empty name are dropped.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            fields.append({ lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed() });
    }
    return fields;
}

QByteArray field(const QList<std::pair<QByteArray, QByteArray>> &fields, const QByteArray &name)
{
    // Of a repeated field the first counts. A missing one gives an empty value, which the
    // handshake checks refuse.
    for (const auto &[n, value] : fields) {
        if (n == name)
            return value;
    }
    return {};
}

bool hasToken(const QByteArray &value, const QByteArray &token)
{
    // "keep-alive, Upgrade" holds the token "upgrade"; a token that merely contains the word does
    // not match.
    for (const QByteArray &part : value.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

TestWebSocket::TestWebSocket(QTcpSocket *accepted, QObject *parent)
    : QObject(parent)
    , m_role(Role::server)
    , m_socket(accepted)
    , m_staged(kStaging, Qt::Uninitialized)
{
    m_socket->setParent(this);
    // A TLS socket keeps m_descriptor at -1, because bytes taken straight from its descriptor
    // would still be encrypted.
    if (!qobject_cast<QSslSocket *>(m_socket)) {
        // An accepted socket reads into a buffer of Qt's first, whatever its
        // open mode: it is left one byte, and the rest is read here from the
        // socket itself, straight into the message's buffer.
        m_socket->setReadBufferSize(1);
        m_descriptor = int(m_socket->socketDescriptor());
    }
    attach();
    // The request may be here already (a TLS socket's handshake read it).
    QMetaObject::invokeMethod(this, &TestWebSocket::onReadyRead, Qt::QueuedConnection);
}

TestWebSocket::TestWebSocket(const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_role(Role::client)
    , m_staged(kStaging, Qt::Uninitialized)
{
    const bool secure = url.scheme() == QLatin1String("wss");
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    QByteArray key(16, Qt::Uninitialized);
    // Four 32-bit words fill the 16 bytes, the decoded key length that the server role checks for.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(key.data()), 4);
    m_key = key.toBase64();
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + url.host().toUtf8() + ':'
        + QByteArray::number(port) + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key
        + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
    // The request is captured by value: it is sent from a later signal, when the constructor's
    // local is gone.
    const auto sendRequest = [this, request] {
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket->write(request);
    };
    if (secure) {
        auto *tls = new QSslSocket(this);
        m_socket = tls;
        connect(tls, &QSslSocket::encrypted, this, sendRequest);
        attach();
        tls->connectToHostEncrypted(url.host(), port);
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, sendRequest);
        // The signals are connected before dialling, so a failure reported early still reaches
        // end().
        attach();
        // Unbuffered: a payload goes from the kernel straight into its
        // message's buffer.
        m_socket->connectToHost(url.host(), port, QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
}

TestWebSocket::~TestWebSocket()
{
    if (m_socket) {
        // The signals are cut first. abort() can emit disconnected at once, which would run the
        // ended handler from an object being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void TestWebSocket::attach()
{
    connect(m_socket, &QTcpSocket::readyRead, this, &TestWebSocket::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &TestWebSocket::end);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        // A connection that never opened says nothing else.
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            end();
    });
}

void TestWebSocket::onReadyRead()
{
    QPointer<TestWebSocket> guard(this);
    // A step may run a handler, so the guard is tested before any member is read again. The loop
    // goes on until a step makes no progress, the connection ends or a frame breaks the protocol.
    while (guard && m_state != State::ended && !m_broken) {
        bool progressed = false;
        if (m_state == State::handshaking)
            progressed = readHandshake();
        else if (m_target)
            progressed = readPayload();
        else
            progressed = takeHeader() || stage();
        if (!progressed)
            return;
    }
}

bool TestWebSocket::stage()
{
    if (m_stagedFrom == m_stagedTo) {
        m_stagedFrom = m_stagedTo = 0;
    } else if (m_stagedFrom > 0) {
        // An unfinished header is at most 13 bytes, so moving it to the front leaves nearly the
        // whole buffer for the read. The two ranges may overlap, hence memmove.
        memmove(m_staged.data(), m_staged.constData() + m_stagedFrom, size_t(m_stagedTo - m_stagedFrom));
        m_stagedTo -= m_stagedFrom;
        m_stagedFrom = 0;
    }
    const qint64 read = receive(m_staged.data() + m_stagedTo, kStaging - m_stagedTo);
    if (read < 0) {
        // An unbuffered socket learns of the peer's end here.
        end();
        return false;
    }
    m_stagedTo += qsizetype(read);
    return read > 0;
}

qint64 TestWebSocket::receive(char *to, qint64 size)
{
    // What Qt has already buffered came earlier in the stream than what the kernel still holds, so
    // it must be taken first or bytes change order.
    if (m_descriptor < 0 || m_socket->bytesAvailable() > 0)
        return m_socket->read(to, size);
    // Once the socket leaves the connected state its descriptor may be closed and the number in
    // use for something else.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return 0;
    const ssize_t read = ::recv(m_descriptor, to, size_t(size), MSG_DONTWAIT);
    // The peer's end and errors: the socket reports them itself, in the
    // event loop's next turn.
    return read > 0 ? qint64(read) : 0;
}

bool TestWebSocket::readHandshake()
{
    // No larger than the staging buffer, so whatever follows the head in this read fits there.
    char chunk[kStaging];
    const qint64 read = receive(chunk, sizeof chunk);
    if (read < 0) {
        end();
        return false;
    }
    if (read == 0)
        return false;
    m_head.append(chunk, read);
    // Searched from the start of the collected head, as the blank line may be split between two
    // reads.
    const qsizetype headEnd = m_head.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (m_head.size() > kMaxHead)
            abort();
        return true;
    }
    // What follows the head (from this last read: it fits) is the first
    // frames'.
    const qsizetype rest = m_head.size() - (headEnd + 4);
    // With "abc", the four end bytes and "XY", headEnd is 3 and the size is 9, so the 2 bytes "XY"
    // are staged as the start of the first frame.
    memcpy(m_staged.data(), m_head.constData() + headEnd + 4, size_t(rest));
    m_stagedFrom = 0;
    m_stagedTo = rest;
    const QByteArray head = std::exchange(m_head, {}).left(headEnd);
    return m_role == Role::server ? readServerHandshake(head) : readClientHandshake(head);
}

bool TestWebSocket::readServerHandshake(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    QList<QByteArray> trimmed;
    // Trimming takes off the carriage return that splitting at the line feed leaves behind.
    for (const QByteArray &line : lines)
        trimmed.append(line.trimmed());
    const QList<QByteArray> requestLine = trimmed.value(0).split(' ');
    const QByteArray target = requestLine.value(1);
    m_path = QUrl(QString::fromLatin1(target)).path();
    // The handler is asked before the request is validated, so its own refusal wins over the 400
    // for a malformed one. Without a handler the path is accepted.
    const int status = m_handlers.upgrade ? m_handlers.upgrade(m_path) : 101;
    const auto fields = headerFields(trimmed);
    const QByteArray key = field(fields, "sec-websocket-key");
    const bool valid = requestLine.size() == 3 && requestLine[0] == "GET" && requestLine[2].startsWith("HTTP/1.")
        && hasToken(field(fields, "upgrade"), "websocket") && hasToken(field(fields, "connection"), "upgrade")
        && field(fields, "sec-websocket-version") == "13" && QByteArray::fromBase64(key).size() == 16;
    if (status != 101 || !valid) {
        const int refusal = status != 101 ? status : 400;
        m_socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(refusal)
            + " Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_state = State::closing;
        // Qt writes out pending bytes before it closes here, so the refusal still reaches the
        // client.
        m_socket->disconnectFromHost();
        return false;
    }
    m_socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: "
        + acceptFor(key) + "\r\n\r\n");
    // The 101 answer is already written and the state is open, so the opened handler may send at
    // once and its frames follow the answer.
    m_state = State::open;
    QPointer<TestWebSocket> guard(this);
    if (m_handlers.opened)
        m_handlers.opened();
    return bool(guard);
}

bool TestWebSocket::readClientHandshake(const QByteArray &head)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : head.split('\n'))
        lines.append(line.trimmed());
    const QList<QByteArray> statusLine = lines.value(0).split(' ');
    const auto fields = headerFields(lines);
    // The accept value must match the key this connection sent; an answer made for another key
    // aborts it.
    if (!statusLine.value(0).startsWith("HTTP/1.") || statusLine.value(1) != "101"
        || !hasToken(field(fields, "upgrade"), "websocket") || !hasToken(field(fields, "connection"), "upgrade")
        || field(fields, "sec-websocket-accept") != acceptFor(m_key)) {
        abort();
        return false;
    }
    m_state = State::open;
    QPointer<TestWebSocket> guard(this);
    if (m_handlers.opened)
        m_handlers.opened();
    return bool(guard);
}

bool TestWebSocket::takeHeader()
{
    const qsizetype available = m_stagedTo - m_stagedFrom;
    if (available < 2)
        return false;
    const auto *head = reinterpret_cast<const uchar *>(m_staged.constData() + m_stagedFrom);
    const bool masked = head[1] & kMaskBit;
    const quint8 shortLength = head[1] & 0x7F;
    // A short length of 126 announces two more length bytes and 127 eight. With the mask the
    // longest header is 2 + 8 + 4 = 14 bytes.
    const qsizetype lengthSize = shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0;
    const qsizetype headerSize = 2 + lengthSize + (masked ? 4 : 0);
    // Nothing is consumed until the header is whole, so the next attempt starts at the same byte.
    if (available < headerSize)
        return false;
    quint64 length = shortLength;
    if (shortLength == 126)
        length = qFromBigEndian<quint16>(head + 2);
    else if (shortLength == 127)
        length = qFromBigEndian<quint64>(head + 2);
    const quint8 opcode = head[0] & 0x0F;
    const bool fin = head[0] & kFin;
    if (head[0] & 0x70) {
        failConnection(1002, "reserved bits set");
        return false;
    }
    // Clients mask every frame; servers none.
    if (masked != (m_role == Role::server)) {
        failConnection(1002, masked ? "masked frame from the server" : "unmasked frame from the client");
        return false;
    }
    // Compared while still unsigned, so a huge 64-bit length cannot turn negative in the
    // conversions below.
    if (length > quint64(kMaxMessageSize)) {
        failConnection(1009, "message too big");
        return false;
    }
    if (masked)
        memcpy(m_mask, head + 2 + lengthSize, 4);
    m_stagedFrom += headerSize;
    m_opcode = opcode;
    m_fin = fin;
    if (opcode & 0x08) {
        if (!fin || length > 125 || (opcode != closeFrame && opcode != pingFrame && opcode != pongFrame)) {
            failConnection(1002, "bad control frame");
            return false;
        }
        // Control frames get a buffer of their own because they may come between the fragments of
        // a message, which must stay untouched.
        m_control = QByteArray(qsizetype(length), Qt::Uninitialized);
        m_target = m_control.data();
    } else {
        if (opcode != continuation && opcode != text && opcode != binary) {
            failConnection(1002, "unknown opcode");
            return false;
        }
        // A continuation needs a running message, and a text or binary frame must not start inside
        // one.
        if ((opcode == continuation) != m_inMessage) {
            failConnection(1002, "bad fragment");
            return false;
        }
        const qsizetype held = m_inMessage ? m_message.size() : 0;
        if (qint64(length) > kMaxMessageSize - held) {
            failConnection(1009, "message too big");
            return false;
        }
        if (!m_inMessage) {
            m_inMessage = true;
            m_messageOpcode = opcode;
            // The message's own buffer, room left in front of it.
            m_message = QByteArray(kFrontRoom + qsizetype(length), Qt::Uninitialized);
            // Qt 6 drops bytes at the front by moving the start of the data, so the 16 bytes stay
            // free in the same allocation.
            m_message.remove(0, kFrontRoom);
        } else {
            m_message.resize(held + qsizetype(length));
        }
        // Taken after the resize, which may have moved the buffer.
        m_target = m_message.data() + held;
    }
    m_done = 0;
    m_left = qint64(length);
    // An empty payload brings no further bytes to wait for, so the frame is completed here.
    if (m_left == 0)
        frameComplete();
    return true;
}

bool TestWebSocket::readPayload()
{
    if (m_stagedFrom < m_stagedTo) {
        const qint64 n = std::min<qint64>(m_left, m_stagedTo - m_stagedFrom);
        memcpy(m_target, m_staged.constData() + m_stagedFrom, size_t(n));
        m_stagedFrom += qsizetype(n);
        payloadArrived(m_target, n);
        return true;
    }
    // At most m_left bytes are asked for, so the next frame's header is never read into this
    // payload.
    const qint64 read = receive(m_target, m_left);
    if (read < 0) {
        end();
        return false;
    }
    if (read == 0)
        return false;
    payloadArrived(m_target, read);
    return true;
}

void TestWebSocket::payloadArrived(char *at, qint64 size)
{
    // Only the server role receives masked frames. m_done still counts the bytes before this
    // piece, which is the piece's phase in the mask.
    if (m_role == Role::server)
        applyMask(at, size, m_mask, m_done);
    m_done += size;
    m_left -= size;
    m_target += size;
    if (m_left == 0)
        frameComplete();
}

void TestWebSocket::frameComplete()
{
    m_target = nullptr;
    if (m_opcode & 0x08) {
        handleControl(m_opcode, std::exchange(m_control, {}));
        return;
    }
    if (!m_fin)
        return;
    m_inMessage = false;
    // Moved out before a handler runs, so the member is already empty for the next message.
    QByteArray message = std::exchange(m_message, {});
    if (m_messageOpcode == text) {
        // Checked on the whole message, since one character may be split between two fragments.
        if (!QUtf8StringView(message).isValidUtf8()) {
            failConnection(1007, "invalid UTF-8");
            return;
        }
        if (m_handlers.text)
            m_handlers.text(std::move(message));
    } else if (m_handlers.binary) {
        m_handlers.binary(std::move(message));
    }
}

void TestWebSocket::handleControl(quint8 opcode, const QByteArray &payload)
{
    if (opcode == pingFrame) {
        if (m_state == State::open)
            writeFrame(pongFrame, payload);
        return;
    }
    if (opcode == pongFrame)
        return;
    if (payload.size() == 1) {
        failConnection(1002, "bad close frame");
        return;
    }
    const quint16 code = payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 1000;
    // The first close frame, sent or received, keeps its code and reason; a later one does not
    // replace them.
    if (!m_closeCode) {
        m_closeCode = code;
        m_closeReason = QString::fromUtf8(payload.mid(2));
    }
    // If this end closed first, the peer's close is the reply and is not answered again.
    if (m_state == State::open) {
        // Answered with the same code, then the connection goes.
        writeFrame(closeFrame, payload.left(2));
        m_state = State::closing;
    }
    m_socket->disconnectFromHost();
}

void TestWebSocket::sendBinary(QByteArray payload)
{
    if (m_state == State::open)
        writeFrame(binary, std::move(payload));
}

void TestWebSocket::sendText(const QByteArray &utf8)
{
    if (m_state == State::open)
        writeFrame(text, utf8);
}

void TestWebSocket::writeFrame(quint8 opcode, QByteArray payload)
{
    const qint64 size = payload.size();
    char header[14];
    qsizetype headerSize = 2;
    const quint8 maskBit = m_role == Role::client ? kMaskBit : 0;
    header[0] = char(kFin | opcode);
    // A size of 125 fits the second byte, 126 to 65535 take two more bytes, and anything longer
    // takes eight.
    if (size < 126) {
        header[1] = char(maskBit | size);
    } else if (size <= 0xFFFF) {
        header[1] = char(maskBit | 126);
        qToBigEndian<quint16>(quint16(size), header + 2);
        headerSize = 4;
    } else {
        header[1] = char(maskBit | 127);
        qToBigEndian<quint64>(quint64(size), header + 2);
        headerSize = 10;
    }
    if (maskBit) {
        const quint32 key = QRandomGenerator::global()->generate();
        memcpy(header + headerSize, &key, 4);
        // data() detaches a shared payload, so masking does not change the caller's copy.
        applyMask(payload.data(), size, reinterpret_cast<const uchar *>(header + headerSize), 0);
        headerSize += 4;
    }
    // Into the room in front of the payload when it has some: one buffer,
    // which the socket writes as it is.
    payload.prepend(QByteArrayView(header, headerSize));
    m_socket->write(payload);
    // A buffered socket (one that was accepted) would wait for the event
    // loop's next turn to hand it to the system.
    m_socket->flush();
}

void TestWebSocket::close(quint16 code, const QString &reason)
{
    if (m_state == State::handshaking) {
        abort();
        return;
    }
    if (m_state != State::open)
        return;
    if (!m_closeCode) {
        m_closeCode = code;
        m_closeReason = reason;
    }
    QByteArray payload(2, Qt::Uninitialized);
    qToBigEndian<quint16>(code, payload.data());
    // Two bytes of code and up to 123 of reason make 125, the most a control frame may carry.
    payload += reason.toUtf8().left(123);
    writeFrame(closeFrame, payload);
    m_state = State::closing;
    m_socket->disconnectFromHost();
}

void TestWebSocket::abort()
{
    QPointer<TestWebSocket> guard(this);
    // This may emit disconnected and reach end() at once. A socket that never connected does not,
    // so end() is also called below, where a second call does nothing.
    m_socket->abort();
    if (guard)
        end();
}

void TestWebSocket::failConnection(quint16 code, const char *reason)
{
    // Nothing after a broken frame can be read as frames: the close goes
    // out and the connection with it.
    m_broken = true;
    m_target = nullptr;
    if (m_state == State::open)
        close(code, QString::fromLatin1(reason));
    else
        abort();
}

void TestWebSocket::end()
{
    if (m_state == State::ended)
        return;
    // Set before the handler runs, so a call that comes back here from it returns at once and the
    // end is reported a single time.
    m_state = State::ended;
    m_target = nullptr;
    if (m_handlers.ended)
        m_handlers.ended();
}

} // namespace halvery::test
