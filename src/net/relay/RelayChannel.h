#pragma once

// The end-to-end encrypted channel to one session server through its relay
// room: a relay socket, the Noise IK handshake, then channel frames as
// transport messages, multiplexed into streams. It connects on first use,
// never reconnects by itself, and fails every stream when its connection
// ends; the next operation dials again under a new generation.
//
// Runs on the owner's thread (the GUI thread); every operation is a task on
// that thread, so the channel's state needs no lock.

#include "net/Clock.h"
#include "net/relay/ChannelFrame.h"
#include "net/relay/NoiseIK.h"
#include "net/relay/RelayAsync.h"
#include "net/relay/RelayChannelError.h"
#include "net/relay/RelayRoute.h"
#include "net/relay/RelaySocket.h"
#include "net/relay/RelayStreams.h"

#include <QCoro/QCoroTask>

#include <deque>

namespace halvery {

struct RelayRequestHead
{
    QString method;
    QString path;
    HeaderList headers;
};

struct RelayResponseHead
{
    qint64 status = 0;
    HeaderList headers;
};

struct RelayWSOpenHead
{
    QString path;
    HeaderList headers;
};

struct RelayWebSocketMessage
{
    enum class Kind { text, binary };
    Kind kind = Kind::text;
    QString text;
    QByteArray data;
    bool operator==(const RelayWebSocketMessage &) const = default;
};

// How the server closed a tunnelled WebSocket (written once, on wsClose).
struct RelayWebSocketCloseInfo
{
    std::optional<int> recordedCode;
    std::optional<QString> recordedReason;
};

struct RelayWebSocketStream
{
    qint64 status = 0;
    std::shared_ptr<relay::AsyncQueue<RelayWebSocketMessage>> messages;
    std::shared_ptr<RelayWebSocketCloseInfo> closeInfo;
    // Sends one text message on this stream of this connection only.
    std::function<QCoro::Task<void>(QString)> send;
    // Closes the WebSocket; returns at once.
    std::function<void(quint16, QString)> close;
};

class RelayChannel : public std::enable_shared_from_this<RelayChannel>
{
public:
    // Device mode, or pairing mode when a pairing secret is given.
    struct Mode
    {
        NoiseIK::PrivateKey phoneKey;
        std::optional<QString> pairingSecret;
    };

    static constexpr qint64 kHandshakeDeadlineMs = 10'000;

    static std::shared_ptr<RelayChannel> create(RelayRoute route, Mode mode, RelaySocketFactory socketFactory,
                                                Clock &clock);

    [[nodiscard]] const RelayRoute &route() const { return m_route; }
    [[nodiscard]] const Mode &mode() const { return m_mode; }
    [[nodiscard]] qint64 generation() const { return m_generation; }
    [[nodiscard]] bool isOpen() const { return m_socket && m_sendCipher; }
    [[nodiscard]] std::shared_ptr<RelayStreams> streams() const { return m_streams; }

    // Returns once a socket and a completed handshake exist; concurrent
    // callers share one attempt and its outcome.
    QCoro::Task<void> open();
    // One request and its whole response; `onStreamOpened` learns the id.
    QCoro::Task<std::pair<RelayResponseHead, QByteArray>> request(RelayRequestHead head, QByteArray body,
                                                                  std::function<void(quint32)> onStreamOpened = {});
    void resetStream(quint32 id, ChannelResetCode code);
    QCoro::Task<RelayWebSocketStream> openWebSocket(RelayWSOpenHead head);
    // Later handshakes identify as a paired device.
    void switchToDevice();
    // Closes the connection (1000 "suspended"); pending work fails with closed(1000).
    void suspend();
    // Queues one frame, encrypted, for sending; drops it without a connection.
    void sendFrame(const ChannelFrame &frame);

private:
    RelayChannel(RelayRoute route, Mode mode, RelaySocketFactory socketFactory, Clock &clock);

    struct Outgoing
    {
        QByteArray bytes;
        std::shared_ptr<relay::AsyncResult<>> written;
    };

    QCoro::Task<void> connect();
    static QCoro::Task<void> readLoop(std::weak_ptr<RelayChannel> weak, std::shared_ptr<RelaySocket> socket,
                                      std::shared_ptr<NoiseIK::Initiator> initiator, qint64 generation);
    QCoro::Task<void> handleFrame(QByteArray message, std::shared_ptr<NoiseIK::Initiator> initiator);
    static void validateMessage2(const QByteArray &payload);
    void startDeadline(qint64 generation);
    void queue(const ChannelFrame &frame, std::shared_ptr<relay::AsyncResult<>> written);
    void startSendPump();
    static QCoro::Task<void> drainOutgoing(std::weak_ptr<RelayChannel> weak, qint64 generation, quint64 token);
    void clearOutgoing();
    void closeAfterFailure(std::exception_ptr error, RelaySocket *socket, qint64 generation);
    [[nodiscard]] static RelayChannelError mapError(std::exception_ptr error, const RelaySocket *socket);
    [[nodiscard]] RelayStreams::Send sender();

    QCoro::Task<void> sendWebSocketText(std::weak_ptr<RelayStreams> table, quint32 streamID, QString text);
    void closeWebSocket(std::weak_ptr<RelayStreams> table, quint32 streamID, quint16 code, QString reason);
    static QCoro::Task<void> pumpMessages(std::shared_ptr<RelayStream> stream,
                                          std::shared_ptr<relay::AsyncQueue<RelayWebSocketMessage>> messages,
                                          std::shared_ptr<RelayWebSocketCloseInfo> closeInfo);

    const RelayRoute m_route;
    const RelaySocketFactory m_socketFactory;
    Clock &m_clock;

    Mode m_mode;
    std::shared_ptr<RelaySocket> m_socket;
    std::shared_ptr<NoiseIK::CipherState> m_sendCipher;
    std::shared_ptr<NoiseIK::CipherState> m_receiveCipher;
    std::shared_ptr<RelayStreams> m_streams;
    std::shared_ptr<relay::AsyncResult<>> m_opening;
    std::shared_ptr<relay::AsyncResult<>> m_handshake;
    bool m_pumpRunning = false;
    quint64 m_pumpToken = 0;
    std::deque<Outgoing> m_outgoing;
    TimerHandle m_deadline;
    qint64 m_generation = 0;
};

} // namespace halvery
