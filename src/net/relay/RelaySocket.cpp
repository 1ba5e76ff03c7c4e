#include "net/relay/RelaySocket.h"

#include "net/relay/RelayChannelError.h"

#include <QtCore/QRegularExpression>
#include <QtNetwork/QAbstractSocket>
#include <QtWebSockets/QWebSocket>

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
    m_pongReceived = false;
    if (!m_sendPing()) {
        m_stopped = true;
        return;
    }
    m_timer = m_clock.schedule(kResponseWindowMs, [this] { check(); });
}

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
    : m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
    , m_watch(
          clock,
          [this] {
              return m_socket->state() == QAbstractSocket::ConnectedState
                  && m_socket->sendTextMessage(QStringLiteral("ping")) > 0;
          },
          [this] { close(1000, QStringLiteral("no pong")); })
    , m_inbox(std::make_shared<relay::AsyncQueue<Incoming>>())
    , m_opened(relay::AsyncResult<>::make())
{
    m_socket->setMaxAllowedIncomingMessageSize(quint64(kMaxMessageSize));
    connect(m_socket, &QWebSocket::connected, this, [this] {
        // Small messages (handshake, credit) must not wait for Nagle.
        if (auto *tcp = m_socket->findChild<QAbstractSocket *>())
            tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_opened->resolve({});
    });
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &data) {
        m_inbox->push(Incoming { false, data });
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        m_inbox->push(Incoming { true, text.toUtf8() });
    });
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this](QAbstractSocket::SocketError) {
            static const QRegularExpression status(QStringLiteral("status code: (\\d+)"));
            const auto match = status.match(m_socket->errorString());
            if (match.hasMatch())
                m_refusalStatus = match.captured(1).toInt();
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                onEnded();
        });
    connect(m_socket, &QWebSocket::disconnected, this, &QtRelaySocket::onEnded);
    m_socket->open(url);
    m_watch.start();
}

QtRelaySocket::~QtRelaySocket()
{
    m_watch.stop();
    m_socket->disconnect(this);
    // What was sent is handed to the system before the connection goes.
    m_socket->flush();
    m_socket->abort();
    if (!m_ended) {
        const auto error = std::make_exception_ptr(RelayChannelError::closed(m_closedCode.value_or(1006)));
        m_opened->fail(error);
        m_inbox->finish(error);
    }
}

RelaySocketFactory QtRelaySocket::factory(Clock &clock)
{
    return [&clock](const QUrl &url) { return std::make_shared<QtRelaySocket>(url, clock); };
}

std::exception_ptr QtRelaySocket::endError()
{
    if (m_refusalStatus == 429)
        return std::make_exception_ptr(RelayChannelError(RelayChannelError::Kind::roomFull));
    if (m_refusalStatus == 503)
        return std::make_exception_ptr(RelayChannelError(RelayChannelError::Kind::macOffline));
    return std::make_exception_ptr(RelayChannelError::closed(m_closedCode.value_or(1006)));
}

void QtRelaySocket::onEnded()
{
    if (m_ended)
        return;
    m_ended = true;
    m_watch.stop();
    // QWebSocket reports 1000 also when no close frame came; a bare 1000
    // without a reason is therefore not taken as a recorded code.
    const int code = int(m_socket->closeCode());
    if (!m_closedCode && code != 0 && (code != 1000 || !m_socket->closeReason().isEmpty()))
        m_closedCode = code;
    const std::exception_ptr error = endError();
    m_opened->fail(error);
    m_inbox->finish(error);
}

QCoro::Task<void> QtRelaySocket::send(QByteArray message)
{
    QPointer<QtRelaySocket> guard(this);
    auto opened = m_opened;
    co_await opened->wait();
    if (!guard || m_ended || m_socket->state() != QAbstractSocket::ConnectedState)
        throw RelayChannelError::closed(guard ? m_closedCode.value_or(1006) : 1006);
    // Senders leave a byte free in front (RelayChannel): the envelope goes
    // there without copying the message.
    QByteArray framed = std::move(message);
    framed.prepend(PhoneRelayFrame::kData);
    if (m_socket->sendBinaryMessage(framed) != framed.size())
        throw RelayChannelError::closed(m_closedCode.value_or(1006));
    m_socket->flush();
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
        if (next->data == "pong") {
            m_watch.notePong();
            continue;
        }
        failWith(4000, "unexpected text");
    }
}

void QtRelaySocket::close(int code, QString reason)
{
    if (!m_closedCode)
        m_closedCode = code;
    m_watch.stop();
    m_socket->close(QWebSocketProtocol::CloseCode(code), reason);
    if (!m_ended) {
        // The close handshake may take a while; the channel's view ends now.
        m_ended = true;
        const std::exception_ptr error = endError();
        m_opened->fail(error);
        m_inbox->finish(error);
    }
}

} // namespace halvery
