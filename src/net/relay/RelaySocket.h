#pragma once

// The WebSocket to a relay room, as the relay channel sees it: opaque binary
// channel messages in a one-byte envelope, the relay's text keepalive, its
// refusals as RelayChannelError, and the first close code.

#include "net/Clock.h"
#include "net/relay/RelayAsync.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class TcpWebSocket;

class RelaySocket
{
public:
    // The free space a sender leaves in front of a message (QByteArray room
    // at its beginning): the envelope and the WebSocket frame header go
    // there without copying the message.
    static constexpr qsizetype kFrontRoom = 16;

    virtual ~RelaySocket() = default;
    // Sends one channel message; throws when the socket cannot carry it.
    virtual QCoro::Task<void> send(QByteArray message) = 0;
    // The next channel message (envelope removed). Throws once the socket
    // fails or is closed.
    virtual QCoro::Task<QByteArray> receive() = 0;
    // Hands every later channel message to `receiver` as it arrives, on the
    // socket's own turn of the event loop (so a burst of messages costs no
    // trip through the loop each), instead of to receive(), which then only
    // reports the end. The receiver may leave in the message a buffer it is
    // done with (any part of it), for the socket to read a later message
    // into; when it throws, receive() throws that.
    using Receiver = std::function<void(QByteArray &message)>;
    virtual void setReceiver(Receiver receiver) = 0;
    // Ends the channel's reading with this error: receive() throws it.
    virtual void failReceiving(std::exception_ptr error) = 0;
    // Records the code (the first one wins) and closes. Any number of times.
    virtual void close(int code, QString reason) = 0;
    [[nodiscard]] virtual std::optional<int> closedCode() const = 0;
};

using RelaySocketFactory = std::function<std::shared_ptr<RelaySocket>(const QUrl &)>;

namespace PhoneRelayFrame {
inline constexpr char kData = 0x10;
[[nodiscard]] inline QByteArray encodeData(const QByteArray &payload)
{
    return QByteArray(1, kData) + payload;
}
} // namespace PhoneRelayFrame

class QtRelaySocket;

// Pings the relay every 40 s (30 s pause, 10 s to answer) and closes the
// socket with 1000 "no pong" after two cycles in a row without a pong.
class PongWatch
{
public:
    static constexpr qint64 kIntervalMs = 30'000;
    static constexpr qint64 kResponseWindowMs = 10'000;

    PongWatch(Clock &clock, std::function<bool()> sendPing, std::function<void()> closeNoPong);
    void start();
    void stop();
    void notePong() { m_pongReceived = true; }
    [[nodiscard]] bool isStopped() const { return m_stopped; }

private:
    void pause();
    void ping();
    void check();

    Clock &m_clock;
    std::function<bool()> m_sendPing;
    std::function<void()> m_closeNoPong;
    TimerHandle m_timer;
    bool m_pongReceived = false;
    bool m_previousAnswered = true;
    bool m_stopped = false;
};

// The live relay socket. Opening starts at creation.
class QtRelaySocket final : public QObject, public RelaySocket
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxMessageSize = 1 << 20;

    QtRelaySocket(const QUrl &url, Clock &clock);
    ~QtRelaySocket() override;

    QCoro::Task<void> send(QByteArray message) override;
    QCoro::Task<QByteArray> receive() override;
    void setReceiver(Receiver receiver) override { m_receiver = std::move(receiver); }
    void failReceiving(std::exception_ptr error) override;
    void close(int code, QString reason) override;
    std::optional<int> closedCode() const override { return m_closedCode; }

    [[nodiscard]] static RelaySocketFactory factory(Clock &clock);

private:
    struct Incoming
    {
        bool text = false;
        QByteArray data;
    };
    void onMessage(bool text, QByteArray data);
    void onEnded();
    [[noreturn]] void failWith(int code, const char *reason);
    std::exception_ptr endError();

    TcpWebSocket *m_socket;
    PongWatch m_watch;
    std::optional<int> m_closedCode;
    std::shared_ptr<relay::AsyncQueue<Incoming>> m_inbox;
    std::shared_ptr<relay::AsyncResult<>> m_opened;
    Receiver m_receiver;
    bool m_ended = false;
};

} // namespace halvery
