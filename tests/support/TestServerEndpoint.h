#pragma once

// The server's end of a relay channel, for tests: connects to a TestRelay
// room, answers the Noise IK handshake as the responder, reads and writes
// channel frames with the credit window, answers tunnelled requests with an
// HTTP handler and runs tunnelled WebSockets.

#include "net/relay/ChannelFrame.h"
#include "net/relay/NoiseIK.h"
#include "net/relay/RelayRoute.h"
#include "support/NoiseResponder.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace halvery::test {

class TestRelay;
class TestWebSocket;

class TestServerEndpoint : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        quint32 streamID = 0;
        QString method;
        QString path;
        HeaderList headers;
        QByteArray body;
    };
    struct Reply
    {
        int status = 200;
        HeaderList headers;
        QByteArray body;
        bool hold = false; // never answered
    };
    using Handler = std::function<Reply(const Request &)>;

    TestServerEndpoint(TestRelay &relay, QString roomId, QObject *parent = nullptr);
    ~TestServerEndpoint() override;

    // Connects the server end to the relay room (waits on loopback).
    bool connectToRelay();
    [[nodiscard]] RelayRoute route() const;
    [[nodiscard]] const NoiseIK::PrivateKey &staticKey() const { return m_staticKey; }

    // Handshake behaviour.
    enum class Handshake { Answer, Silent, CloseWithCode };
    Handshake handshake = Handshake::Answer;
    int closeCode = 4030;
    QByteArray message2Payload = "{\"version\":1,\"mode\":\"device\"}";
    // Public keys accepted in device mode; empty: any key.
    QList<QByteArray> knownDevices;

    Handler handler;
    // "/ws" upgrades: the status answered (101 accepts).
    int webSocketStatus = 101;

    // What arrived is kept for the calls below (framesReceived(), requests());
    // a peer that serves many large transfers turns this off, so that its
    // memory stays the same from one transfer to the next.
    bool keepRecords = true;
    // Readies a buffer of `bytes` for the next request body, its memory
    // touched, so that taking in a large body costs no page faults; with
    // records off, each body's buffer then serves the next.
    void prepareRequestBody(qsizetype bytes);

    // What arrived.
    [[nodiscard]] int handshakes() const { return m_handshakes; }
    [[nodiscard]] const QByteArray &lastMessage1Payload() const { return m_lastPayload; }
    [[nodiscard]] const QList<ChannelFrame> &framesReceived() const { return m_received; }
    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }
    [[nodiscard]] const QStringList &webSocketTexts() const { return m_wsTexts; }
    [[nodiscard]] bool isConnected() const { return m_transport.has_value(); }

    // Sending as the server.
    void sendFrame(const ChannelFrame &frame); // encrypted, no window check
    void sendRaw(const QByteArray &bytes); // a raw relay message
    // The next transport message for a frame, not sent.
    [[nodiscard]] QByteArray sealForTesting(const ChannelFrame &frame)
    {
        return m_transport->send->encrypt(frame.encoded());
    }
    void sendWebSocketText(const QString &text); // to every open tunnelled WebSocket
    void closeWebSockets(quint16 code, const QString &reason);
    void answer(quint32 streamID, const Reply &reply);
    [[nodiscard]] QList<quint32> heldStreams() const { return m_held; }
    // Body frames waiting for the client's credit.
    [[nodiscard]] qsizetype pendingFrames() const { return qsizetype(m_pending.size()); }
    [[nodiscard]] QList<quint32> webSocketStreams() const { return m_webSockets; }

Q_SIGNALS:
    void frameReceived(const halvery::ChannelFrame &frame);

private:
    // A body frame waiting for credit, and the buffer its body lies in.
    struct Pending
    {
        ChannelFrame frame;
        QByteArray holder;
    };
    void onBinary(QByteArray message);
    void onText(const QString &text);
    void handleFrame(const ChannelFrame &frame);
    void sendBody(quint32 streamID, const QByteArray &body, bool fin, bool text);
    void flushPending();

    TestRelay &m_relay;
    QString m_roomId;
    NoiseIK::PrivateKey m_staticKey;
    QPointer<TestWebSocket> m_socket;
    std::unique_ptr<NoiseResponder> m_responder;
    std::optional<NoiseIK::Transport> m_transport;
    int m_handshakes = 0;
    QByteArray m_lastPayload;
    QList<ChannelFrame> m_received;
    QList<Request> m_requests;
    QStringList m_wsTexts;
    std::map<quint32, Request> m_open;
    // A request body's buffer nothing holds any more, for the next one.
    QByteArray m_spareBody;
    QList<quint32> m_webSockets;
    QList<quint32> m_held;
    QByteArray m_wsBuffer;
    // Window: what we sent beyond the client's credit, what we owe it.
    qint64 m_sent = 0;
    qint64 m_credited = 0;
    qint64 m_received_bytes = 0;
    qint64 m_creditsGiven = 0;
    std::deque<Pending> m_pending;
};

} // namespace halvery::test
