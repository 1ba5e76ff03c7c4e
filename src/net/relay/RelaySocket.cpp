/*
 * Carries channel messages over a WebSocket and watches that the relay still answers. Incoming
 * messages go through onMessage(): to the receiver when one is set, otherwise into m_inbox, which
 * receive() drains. Senders wait on m_opened until the socket is open. The end can come from
 * close(), failReceiving(), onEnded() or the destructor; whichever comes first settles m_opened
 * and m_inbox, and m_ended keeps the others from doing it again.
 */
#include "net/relay/RelaySocket.h"

#include "net/relay/RelayChannelError.h"

#include "net/BufferPool.h"

#include "net/socket/TcpWebSocket.h"

#include <QtCore/QPointer>

namespace halvery {

// ------------------------------------------------------------- PongWatch

PongWatch::PongWatch(Clock &clock, std::function<bool()> sendPing, std::function<void()> closeNoPong)
    : m_clock(clock)
    , m_sendPing(std::move(sendPing))
    , m_closeNoPong(std::move(closeNoPong))
{
}

void PongWatch::start()
{
    if (!m_stopped)
        pause();
}

void PongWatch::stop()
{
    // Final: nothing sets this back to false, so a later start() does nothing.
    m_stopped = true;
    m_timer.cancel();
}

void PongWatch::pause()
{
    m_timer = m_clock.schedule(kIntervalMs, [this] { ping(); });
}

void PongWatch::ping()
{
    if (m_stopped)
        return;
    // A pong that arrived during the pause does not count as the answer to this ping.
    m_pongReceived = false;
    // A ping that cannot be sent ends the watch without calling m_closeNoPong.
    if (!m_sendPing()) {
        m_stopped = true;
        return;
    }
    m_timer = m_clock.schedule(kResponseWindowMs, [this] { check(); });
}

// m_previousAnswered starts out true, so one miss is forgiven. With no pong at all, the check at
// 40 s only records the miss and the one at 80 s closes.
void PongWatch::check()
{
    const bool answered = std::exchange(m_pongReceived, false);
    if (answered || m_previousAnswered) {
        if (m_stopped)
            return;
        m_previousAnswered = answered;
        pause();
        return;
    }
    m_stopped = true;
    m_closeNoPong();
}

// ---------------------------------------------------------- QtRelaySocket

QtRelaySocket::QtRelaySocket(const QUrl &url, Clock &clock)
    : m_socket(new TcpWebSocket(clock,
        { [this] { m_opened->resolve({}); },
            [this](TcpWebSocket::Kind kind, QByteArray data) {
                onMessage(kind == TcpWebSocket::Kind::text, std::move(data));
            },
            {}, [this] { onEnded(); } },
        this))
    , m_watch(
          clock, [this] { return m_socket->send(TcpWebSocket::Kind::text, QByteArrayLiteral("ping")); },
          [this] { close(1000, QStringLiteral("no pong")); })
    , m_inbox(std::make_shared<relay::AsyncQueue<Incoming>>())
    , m_opened(relay::AsyncResult<>::make())
{
    m_socket->setMaximumMessageSize(kMaxMessageSize);
    // Opened here and not in the initializer list: the handlers use m_inbox and m_opened, which
    // are constructed after m_socket.
    m_socket->open(url);
    m_watch.start();
}

QtRelaySocket::~QtRelaySocket()
{
    m_watch.stop();
    if (!m_ended) {
        // send() and receive() hold their own references to these two, so a waiting coroutine can
        // still learn of the end once this object is gone.
        const auto error = std::make_exception_ptr(RelayChannelError::closed(m_closedCode.value_or(1006)));
        m_opened->fail(error);
        m_inbox->finish(error);
    }
    // The socket (a child) goes with this object; its handlers must not
    // reach back into a half-destroyed one.
    delete std::exchange(m_socket, nullptr);
}

RelaySocketFactory QtRelaySocket::factory(Clock &clock)
{
    // The clock is captured by reference: it must outlive the factory and the sockets made with
    // it.
    return [&clock](const QUrl &url) { return std::make_shared<QtRelaySocket>(url, clock); };
}

// A refusal status wins over any recorded close code. Without either, the error carries 1006.
std::exception_ptr QtRelaySocket::endError()
{
    const std::optional<int> status = m_socket->refusedStatus();
    if (status == 429)
        return std::make_exception_ptr(RelayChannelError(RelayChannelError::Kind::roomFull));
    if (status == 503)
        return std::make_exception_ptr(RelayChannelError(RelayChannelError::Kind::macOffline));
    return std::make_exception_ptr(RelayChannelError::closed(m_closedCode.value_or(1006)));
}

void QtRelaySocket::onMessage(bool text, QByteArray data)
{
    // Without a receiver, pongs are queued as well and count only when receive() reaches them.
    if (!m_receiver || m_ended) {
        m_inbox->push(Incoming { text, std::move(data) });
        return;
    }
    if (text) {
        if (data == "pong") {
            m_watch.notePong();
            return;
        }
        close(4000, QStringLiteral("unexpected text"));
        return;
    }
    // The empty check comes first because front() needs at least one byte. The bytes 10 41 42
    // reach the receiver as 41 42.
    if (data.isEmpty() || data.front() != PhoneRelayFrame::kData) {
        close(4000, QStringLiteral("bad frame"));
        return;
    }
    data.remove(0, 1); // moves the start of our own buffer: no copy
    // The receiver never deletes this socket: the channel's reader holds it
    // until receive() ends.
    try {
        m_receiver(data);
    } catch (...) {
        failReceiving(std::current_exception());
        return;
    }
    BufferPool::give(std::move(data));
}

// Leaves m_socket and m_closedCode alone. A close() that follows finds m_ended set, so it records
// its code and closes the socket but keeps this error for the reader.
void QtRelaySocket::failReceiving(std::exception_ptr error)
{
    m_receiver = {};
    if (m_ended)
        return;
    m_ended = true;
    m_watch.stop();
    m_opened->fail(error);
    m_inbox->finish(std::move(error));
}

void QtRelaySocket::onEnded()
{
    if (m_ended)
        return;
    m_ended = true;
    m_watch.stop();
    // A code given to close() earlier stays. When the peer sent none, m_closedCode remains empty
    // although the error says 1006.
    if (!m_closedCode && m_socket->closedByPeer())
        m_closedCode = m_socket->closeCode();
    const std::exception_ptr error = endError();
    m_opened->fail(error);
    m_inbox->finish(error);
}

QCoro::Task<void> QtRelaySocket::send(QByteArray message)
{
    QPointer<QtRelaySocket> guard(this);
    auto opened = m_opened;
    co_await opened->wait();
    // Checked again after the wait, during which the socket may have been closed or this object
    // destroyed.
    if (!guard || m_ended || !m_socket->isOpen())
        throw RelayChannelError::closed(guard ? m_closedCode.value_or(1006) : 1006);
    // Senders leave room in front (kFrontRoom): the envelope and the frame
    // header go there without copying the message.
    message.prepend(PhoneRelayFrame::kData);
    if (!m_socket->send(TcpWebSocket::Kind::binary, std::move(message)))
        throw RelayChannelError::closed(m_closedCode.value_or(1006));
}

void QtRelaySocket::failWith(int code, const char *reason)
{
    close(code, QString::fromLatin1(reason));
    throw RelayChannelError::closed(4000);
}

QCoro::Task<QByteArray> QtRelaySocket::receive()
{
    QPointer<QtRelaySocket> guard(this);
    auto inbox = m_inbox;
    while (true) {
        auto next = co_await inbox->next();
        if (!guard)
            throw RelayChannelError::closed(1006);
        if (!next)
            throw RelayChannelError::closed(m_closedCode.value_or(1006));
        if (!next->text) {
            if (!next->data.isEmpty() && next->data.front() == PhoneRelayFrame::kData) {
                QByteArray payload = std::move(next->data);
                payload.remove(0, 1); // moves the start of our own buffer: no copy
                co_return payload;
            }
            failWith(4000, "bad frame");
        }
        // Keepalive answers are used up here, so the caller sees channel messages only.
        if (next->data == "pong") {
            m_watch.notePong();
            continue;
        }
        failWith(4000, "unexpected text");
    }
}

void QtRelaySocket::close(int code, QString reason)
{
    // Recorded before endError() below, which reads it. After close(1000), a close(4000) leaves
    // 1000 in place.
    if (!m_closedCode)
        m_closedCode = code;
    m_watch.stop();
    if (!m_ended) {
        // The close handshake may take a while; the channel's view ends now.
        m_ended = true;
        const std::exception_ptr error = endError();
        m_opened->fail(error);
        m_inbox->finish(error);
    }
    m_socket->close(quint16(code), reason.toUtf8());
}

} // namespace halvery
