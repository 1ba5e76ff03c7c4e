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
    // A text message as UTF-8 (invalid sequences replaced), or the bytes.
    QByteArray data;
    // The body bytes of the frames that carried it: credited back to the
    // server once the message has been consumed (RelayWebSocketStream).
    qint64 wireBytes = 0;

    [[nodiscard]] QString text() const { return QString::fromUtf8(data); }
    bool operator==(const RelayWebSocketMessage &other) const { return kind == other.kind && data == other.data; }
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
    // Sends one text message (its UTF-8 bytes) on this stream of this
    // connection only.
    std::function<QCoro::Task<void>(QByteArray)> send;
    // Closes the WebSocket; returns at once.
    std::function<void(quint16, QString)> close;
    // The reader has consumed a message of that many wire bytes: the server
    // may send as much again. Whoever takes messages last calls it.
    std::function<void(qint64)> consumed;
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
    // The largest response body and WebSocket message read unless the
    // caller says otherwise (the live socket's frame limit).
    static constexpr qint64 kDefaultMaximumSize = 16 * 1024 * 1024;
    // How long the buffer of the last large response body is kept for the
    // next one after its reader let go of it.
    static constexpr qint64 kKeepBodyMs = 30'000;

    static std::shared_ptr<RelayChannel> create(
        RelayRoute route, Mode mode, RelaySocketFactory socketFactory, Clock &clock);

    [[nodiscard]] const RelayRoute &route() const { return m_route; }
    [[nodiscard]] const Mode &mode() const { return m_mode; }
    [[nodiscard]] qint64 generation() const { return m_generation; }
    [[nodiscard]] bool isOpen() const { return m_socket && m_sendCipher; }
    [[nodiscard]] std::shared_ptr<RelayStreams> streams() const { return m_streams; }

    // Returns once a socket and a completed handshake exist; concurrent
    // callers share one attempt and its outcome.
    QCoro::Task<void> open();
    // One request and its whole response; `onStreamOpened` learns the id. A
    // response body over `maximumReplySize` (announced or arriving) resets
    // the stream with too_large and throws
    // NetworkError(DataLengthExceedsMaximum).
    QCoro::Task<std::pair<RelayResponseHead, QByteArray>> request(RelayRequestHead head, QByteArray body,
        std::function<void(quint32)> onStreamOpened = {}, qint64 maximumReplySize = kDefaultMaximumSize);
    // Resets a live stream and drops what it had not read.
    void resetStream(quint32 id, ChannelResetCode code);
    // A message over `maximumMessageSize` (a whole text, however many frames
    // carry it, or one binary frame) closes the WebSocket with 1009, as a
    // direct WebSocket does; the close is recorded in its close info.
    QCoro::Task<RelayWebSocketStream> openWebSocket(
        RelayWSOpenHead head, qint64 maximumMessageSize = kDefaultMaximumSize);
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
    // Opens and routes one channel message; throws on a broken one. Leaves
    // in `message` what is left of its buffer.
    void receiveFrame(QByteArray &message, RelaySocket &socket, const std::shared_ptr<NoiseIK::Initiator> &initiator);
    static void validateMessage2(const QByteArray &payload);
    void startDeadline(qint64 generation);
    void queue(const ChannelFrame &frame, std::shared_ptr<relay::AsyncResult<>> written);
    void startSendPump();
    static QCoro::Task<void> drainOutgoing(std::weak_ptr<RelayChannel> weak, qint64 generation, quint64 token);
    void clearOutgoing();
    void closeAfterFailure(std::exception_ptr error, RelaySocket *socket, qint64 generation);
    [[nodiscard]] static RelayChannelError mapError(std::exception_ptr error, const RelaySocket *socket);
    [[nodiscard]] RelayStreams::Send sender();
    // The kept body buffer when nobody else holds it any more.
    [[nodiscard]] QByteArray takeKeptBody();
    void keepBody(const QByteArray &body);

    QCoro::Task<void> sendWebSocketText(std::weak_ptr<RelayStreams> table, quint32 streamID, QByteArray utf8);
    void closeWebSocket(std::weak_ptr<RelayStreams> table, quint32 streamID, quint16 code, QString reason);
    void creditConsumed(std::weak_ptr<RelayStreams> table, quint32 streamID, qint64 bytes, bool endOfMessage);
    struct Backlog;
    struct Pump
    {
        std::weak_ptr<RelayChannel> channel;
        std::weak_ptr<RelayStreams> table;
        std::shared_ptr<RelayStream> stream;
        std::shared_ptr<relay::AsyncQueue<RelayWebSocketMessage>> messages;
        std::shared_ptr<RelayWebSocketCloseInfo> closeInfo;
        std::shared_ptr<Backlog> backlog;
        qint64 maximumMessageSize = kDefaultMaximumSize;
    };
    static QCoro::Task<void> pumpMessages(Pump pump);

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
    // The peer broke the protocol: its error frame is on the way out and
    // nothing more is read on this connection.
    bool m_refusing = false;
    bool m_pumpRunning = false;
    quint64 m_pumpToken = 0;
    std::deque<Outgoing> m_outgoing;
    TimerHandle m_deadline;
    qint64 m_generation = 0;
    // The last large response body, shared with whoever reads it: the next
    // one is assembled in it (memory already mapped, where fresh memory
    // costs a page fault per 4 KiB) once its reader has let go.
    QByteArray m_keptBody;
    TimerHandle m_keptBodyRelease;
};

} // namespace halvery
