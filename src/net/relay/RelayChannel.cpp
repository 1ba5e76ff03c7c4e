/*
 * Dials the relay, runs the Noise IK handshake, then carries encrypted frames between the socket
 * and the stream table. open() funnels its callers into one connect(), which starts readLoop() and
 * waits for receiveFrame() to accept the server's reply; after that, outgoing frames pass through
 * queue() to a single send pump. Socket and ciphers belong to one connection, numbered by
 * m_generation, and coroutines or timers that may outlive it compare that number before they act
 * on the channel. closeAfterFailure() tears down a failed connection, suspend() a deliberately
 * ended one.
 */
#include "net/relay/RelayChannel.h"

#include "net/relay/Base64URL.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace halvery {

namespace {
// Also used after the handshake, when a frame cannot be sealed or the peer breaks the protocol.
const RelayChannelError kBadHandshake(RelayChannelError::Kind::badHandshake);
} // namespace

// The constructor is private, so make_shared cannot reach it. The channel must be owned by a
// shared_ptr, because its methods rely on shared_from_this() and weak_from_this().
std::shared_ptr<RelayChannel> RelayChannel::create(
    RelayRoute route, Mode mode, RelaySocketFactory socketFactory, Clock &clock)
{
    return std::shared_ptr<RelayChannel>(
        new RelayChannel(std::move(route), std::move(mode), std::move(socketFactory), clock));
}

// The clock is kept by reference and has to outlive the channel.
RelayChannel::RelayChannel(RelayRoute route, Mode mode, RelaySocketFactory socketFactory, Clock &clock)
    : m_route(std::move(route))
    , m_socketFactory(std::move(socketFactory))
    , m_clock(clock)
    , m_mode(std::move(mode))
{
}

// Holds the channel weakly, so a stream table that stores the function does not keep its own owner
// alive; once the channel is gone, frames are dropped.
RelayStreams::Send RelayChannel::sender()
{
    return [weak = weak_from_this()](const ChannelFrame &frame) {
        if (auto self = weak.lock())
            self->sendFrame(frame);
    };
}

// ------------------------------------------------------------------ open

QCoro::Task<void> RelayChannel::open()
{
    // Keeps the channel alive across the awaits below, even if the caller lets go of it.
    auto self = shared_from_this();
    if (m_socket && m_sendCipher)
        co_return;
    // A second caller waits for the attempt under way instead of dialling a second socket; a
    // failed attempt throws the same error here.
    if (auto joining = m_opening) {
        co_await joining->wait();
        co_return;
    }
    auto opening = relay::AsyncResult<>::make();
    m_opening = opening;
    std::exception_ptr failure;
    try {
        auto attempt = connect();
        co_await attempt;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the waiters are woken, so one that calls open() again after a failure starts
    // a new attempt instead of joining the finished one.
    if (m_opening == opening)
        m_opening.reset();
    if (failure) {
        opening->fail(failure);
        std::rethrow_exception(failure);
    }
    opening->resolve({});
}

QCoro::Task<void> RelayChannel::connect()
{
    auto self = shared_from_this();
    std::shared_ptr<RelaySocket> socket = m_socketFactory(m_route.phoneURL());
    // From here on, callbacks of earlier connections no longer match. The ciphers are dropped as
    // well, so isOpen() stays false until message 2 is accepted.
    const qint64 generation = ++m_generation;
    m_socket = socket;
    m_sendCipher.reset();
    m_receiveCipher.reset();
    m_streams.reset();
    m_refusing = false;
    clearOutgoing();
    m_handshake = relay::AsyncResult<>::make();
    // The local copy stays tied to this attempt even if a later connect() replaces the member.
    auto handshake = m_handshake;

    QByteArray payload = "{\"versions\":[1]}";
    if (m_mode.pairingSecret)
        payload = "{\"versions\":[1],\"pairingSecret\":\"" + m_mode.pairingSecret->toUtf8() + "\"}";

    // Each attempt generates a fresh ephemeral key. The prologue ties the handshake to the room:
    // if the two sides use different prologues, Noise authentication fails.
    auto initiator = std::make_shared<NoiseIK::Initiator>(m_mode.phoneKey,
        Base64URL::decode(m_route.serverKey).value_or(QByteArray()), NoiseIK::PrivateKey::generate(),
        NoiseIK::prologue(m_route.roomId));
    QByteArray message1;
    try {
        message1 = initiator->writeMessage1(payload);
    } catch (...) {
        // Nothing was sent: close the new socket rather than leave it open
        // without a reader, and report a channel error.
        socket->close(1000, QStringLiteral("handshake failed"));
        closeAfterFailure(std::make_exception_ptr(kBadHandshake), socket.get(), generation);
        throw kBadHandshake;
    }

    // Not awaited: it runs beside connect(), and starts before message 1 is sent so that a quick
    // reply or an early close finds a reader.
    readLoop(weak_from_this(), socket, initiator, generation);

    std::exception_ptr sendFailure;
    try {
        auto sending = socket->send(message1);
        co_await sending;
    } catch (...) {
        sendFailure = std::current_exception();
    }
    if (sendFailure) {
        closeAfterFailure(sendFailure, socket.get(), generation);
        throw mapError(sendFailure, socket.get());
    }

    // The time limit counts from the completed send of message 1, not from the dial.
    if (m_generation == generation)
        startDeadline(generation);
    std::exception_ptr failure;
    try {
        co_await handshake->wait();
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer connection may have set its own deadline by now, which must not be cancelled here.
    if (m_generation == generation)
        m_deadline.cancel();
    if (failure) {
        socket->close(1000, QStringLiteral("handshake failed"));
        closeAfterFailure(failure, socket.get(), generation);
        throw mapError(failure, socket.get());
    }
}

// Static, with a weak reference, so that a loop waiting for a message does not keep the channel
// alive; a strong one is taken only after each wait.
QCoro::Task<void> RelayChannel::readLoop(std::weak_ptr<RelayChannel> weak, std::shared_ptr<RelaySocket> socket,
    std::shared_ptr<NoiseIK::Initiator> initiator, qint64 generation)
{
    if (weak.expired())
        co_return;
    // Messages are handled as they arrive (receiveFrame); this loop holds
    // the socket and learns of its end.
    socket->setReceiver([weak, raw = socket.get(), initiator, generation](QByteArray &message) {
        if (auto self = weak.lock(); self && self->m_generation == generation)
            self->receiveFrame(message, *raw, initiator);
    });
    while (true) {
        QByteArray message;
        std::exception_ptr failure;
        try {
            auto receiving = socket->receive();
            message = co_await receiving;
        } catch (...) {
            failure = std::current_exception();
        }
        auto self = weak.lock();
        if (!self)
            co_return;
        if (failure) {
            self->closeAfterFailure(failure, socket.get(), generation);
            co_return;
        }
        if (self->m_generation != generation)
            co_return;
        try {
            self->receiveFrame(message, *socket, initiator);
        } catch (...) {
            self->closeAfterFailure(std::current_exception(), socket.get(), generation);
            co_return;
        }
    }
}

void RelayChannel::receiveFrame(
    QByteArray &message, RelaySocket &socket, const std::shared_ptr<NoiseIK::Initiator> &initiator)
{
    if (m_refusing)
        return;
    // No send cipher means the handshake is pending, so this message must be message 2. The
    // ciphers are stored only after its payload is validated, so a refused reply never makes the
    // channel look open.
    if (!m_sendCipher) {
        auto [payload, transport] = initiator->readMessage2(message);
        validateMessage2(payload);
        m_sendCipher = transport.send;
        m_receiveCipher = transport.receive;
        m_streams = std::make_shared<RelayStreams>();
        m_handshake->resolve({});
        return;
    }
    if (!m_receiveCipher || !m_streams)
        throw kBadHandshake;
    // Keeps the table alive for the whole call, even if handling the frame closes the channel and
    // resets m_streams.
    auto streams = m_streams;
    // The body of a data frame that a response is being assembled from is
    // opened straight into that response (its frame header first, to know
    // where); any other frame is opened in its own buffer, and the frame's
    // body keeps that buffer.
    std::optional<frame::Data> opened;
    char *const destination
        = m_receiveCipher->decryptSplit(message, ChannelFrame::kHeaderSize, [&](QByteArrayView header) -> char * {
              const auto data = ChannelFrame::dataHeader(header);
              if (!data)
                  return nullptr;
              // The message still has its full length here, so the body size is what remains
              // without the header and the authentication tag.
              const qint64 size = message.size() - NoiseIK::kTagSize - ChannelFrame::kHeaderSize;
              char *to = streams->bodyDestination(data->first, size);
              // fromRawData() does not copy: the frame only points into the response's buffer.
              if (to)
                  opened = frame::Data { data->first, data->second, QByteArray::fromRawData(to, qsizetype(size)) };
              return to;
          });
    ChannelFrame frame = destination ? ChannelFrame(std::move(*opened)) : ChannelFrame::decode(std::move(message));
    if (const auto violation = streams->receive(frame, sender())) {
        // The peer learns why before the connection ends; nothing after
        // this frame is read.
        auto written = relay::AsyncResult<>::make();
        queue(frame::Error { *violation, std::nullopt }, written);
        m_refusing = true;
        // The values are passed as parameters because a coroutine copies these into its frame,
        // while captures would die with the temporary lambda. The raw socket pointer is used only
        // if the channel still holds that same socket.
        [](std::shared_ptr<relay::AsyncResult<>> written, std::weak_ptr<RelayChannel> weak, RelaySocket *socket,
            qint64 generation) -> QCoro::Task<void> {
            co_await written->wait();
            if (auto self = weak.lock(); self && self->m_generation == generation && self->m_socket.get() == socket)
                socket->failReceiving(std::make_exception_ptr(kBadHandshake));
        }(std::move(written), weak_from_this(), &socket, m_generation);
        return;
    }
    // What the stream did not keep of the buffer goes back to the socket.
    if (!destination)
        message = frame.takeBody();
}

// Accepts, for example, {"version":1,"mode":"device"}; a version given as the string "1", or a
// missing mode, is refused.
void RelayChannel::validateMessage2(const QByteArray &payload)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw kBadHandshake;
    const QJsonObject o = doc.object();
    const QJsonValue version = o.value(QLatin1String("version"));
    const QJsonValue mode = o.value(QLatin1String("mode"));
    if (!version.isDouble() || version.toDouble() != 1.0)
        throw kBadHandshake;
    if (!mode.isString() || (mode.toString() != QLatin1String("device") && mode.toString() != QLatin1String("pairing")))
        throw kBadHandshake;
}

void RelayChannel::startDeadline(qint64 generation)
{
    m_deadline.cancel();
    // Does nothing if the channel is gone, redialled or already open. Otherwise the failed
    // handshake wakes connect(), which still holds the socket and closes it.
    m_deadline = m_clock.schedule(kHandshakeDeadlineMs, [weak = weak_from_this(), generation] {
        auto self = weak.lock();
        if (!self || self->m_generation != generation || (self->m_socket && self->m_sendCipher))
            return;
        const auto timeout = std::make_exception_ptr(RelayChannelError(RelayChannelError::Kind::timeout));
        if (self->m_handshake)
            self->m_handshake->fail(timeout);
        self->closeAfterFailure(timeout, nullptr, generation);
    });
}

// -------------------------------------------------------------- sending

void RelayChannel::sendFrame(const ChannelFrame &frame)
{
    queue(frame, nullptr);
}

// Frames are sealed on entry, and Noise numbers its messages implicitly, so they must leave in
// exactly this order. `written` resolves when the frame is sent or given up, so it ends a wait but
// does not prove delivery.
void RelayChannel::queue(const ChannelFrame &frame, std::shared_ptr<relay::AsyncResult<>> written)
{
    if (!m_sendCipher || !m_socket) {
        if (written)
            written->resolve({});
        return;
    }
    QByteArray sealed;
    try {
        // A body is sealed where it lies, behind its header; room is kept
        // free in front for the relay's envelope and the socket's framing.
        if (const auto parts = frame.encodedParts())
            sealed = m_sendCipher->encrypt({ QByteArrayView(parts->first), parts->second }, RelaySocket::kFrontRoom);
        else
            sealed = m_sendCipher->encrypt({ QByteArrayView(frame.encoded()) }, RelaySocket::kFrontRoom);
    } catch (...) {
        if (written)
            written->resolve({});
        closeAfterFailure(std::make_exception_ptr(kBadHandshake), m_socket.get(), m_generation);
        return;
    }
    m_outgoing.push_back({ std::move(sealed), std::move(written) });
    startSendPump();
}

// One pump at a time keeps the sends in queue order.
void RelayChannel::startSendPump()
{
    if (m_pumpRunning)
        return;
    m_pumpRunning = true;
    drainOutgoing(weak_from_this(), m_generation, ++m_pumpToken);
}

QCoro::Task<void> RelayChannel::drainOutgoing(std::weak_ptr<RelayChannel> weak, qint64 generation, quint64 token)
{
    while (true) {
        auto self = weak.lock();
        if (!self)
            co_return;
        if (self->m_outgoing.empty() || self->m_generation != generation || !self->m_socket) {
            // Only the newest pump may clear the flag. If pump 1 is still sending when suspend()
            // raises the token to 2 and the next pump takes 3, pump 1 finds 3 and leaves the flag
            // alone.
            if (self->m_pumpToken == token)
                self->m_pumpRunning = false;
            co_return;
        }
        Outgoing item = std::move(self->m_outgoing.front());
        self->m_outgoing.pop_front();
        std::shared_ptr<RelaySocket> socket = self->m_socket;
        // Releases the channel during the send, so a slow socket does not keep it alive.
        self.reset();
        std::exception_ptr failure;
        try {
            auto sending = socket->send(std::move(item.bytes));
            co_await sending;
        } catch (...) {
            failure = std::current_exception();
        }
        if (item.written)
            item.written->resolve({});
        if (failure) {
            if (auto again = weak.lock()) {
                again->closeAfterFailure(failure, socket.get(), generation);
                if (again->m_pumpToken == token)
                    again->m_pumpRunning = false;
            }
            co_return;
        }
    }
}

void RelayChannel::clearOutgoing()
{
    for (Outgoing &item : std::exchange(m_outgoing, {})) {
        if (item.written)
            item.written->resolve({});
    }
}

// -------------------------------------------------------------- failure

RelayChannelError RelayChannel::mapError(std::exception_ptr error, const RelaySocket *socket)
{
    int code = 1006;
    if (socket && socket->closedCode()) {
        code = *socket->closedCode();
        switch (code) {
        case 4030:
            return RelayChannelError::Kind::unknownDevice;
        case 4031:
            return RelayChannelError::Kind::pairingExpired;
        case 4032:
            return RelayChannelError::Kind::pairingLocked;
        case 4033:
            return RelayChannelError::Kind::needsUpdate;
        case 4034:
            return RelayChannelError::Kind::badHandshake;
        default:
            break;
        }
    }
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RelayChannelError &e) {
        return e;
    } catch (...) {
    }
    return RelayChannelError::closed(code);
}

// Repeated calls for one connection are harmless: the members are already empty and a settled
// handshake ignores a second result.
void RelayChannel::closeAfterFailure(std::exception_ptr error, RelaySocket *socket, qint64 generation)
{
    if (generation != m_generation)
        return;
    // Mapped before m_socket is reset, since that may be the last reference to the socket being
    // read.
    const auto mapped = std::make_exception_ptr(mapError(error, socket));
    if (m_streams)
        m_streams->fail(mapped);
    m_streams.reset();
    m_sendCipher.reset();
    m_receiveCipher.reset();
    m_socket.reset();
    clearOutgoing();
    m_deadline.cancel();
    if (m_handshake)
        m_handshake->fail(mapped);
}

void RelayChannel::suspend()
{
    if (m_socket)
        m_socket->close(1000, QStringLiteral("suspended"));
    // Makes late results of the old socket, pump and deadline stale. closeAfterFailure() would now
    // ignore them, so the streams and the handshake are failed right here.
    ++m_generation;
    const auto closed = std::make_exception_ptr(RelayChannelError::closed(1000));
    if (m_streams)
        m_streams->fail(closed);
    m_streams.reset();
    m_sendCipher.reset();
    m_receiveCipher.reset();
    m_socket.reset();
    clearOutgoing();
    // A pump still waiting in a send must not block the next connection's pump, so the flag is
    // freed and the old token retired.
    m_pumpRunning = false;
    ++m_pumpToken;
    m_deadline.cancel();
    m_keptBody = QByteArray();
    m_keptBodyRelease.cancel();
    if (m_handshake)
        m_handshake->fail(closed);
}

void RelayChannel::switchToDevice()
{
    // Read only when connect() builds its payload, so a connection already open is unaffected.
    m_mode.pairingSecret.reset();
}

} // namespace halvery
