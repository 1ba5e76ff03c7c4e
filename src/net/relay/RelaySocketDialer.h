#pragma once

// The live socket of a relayed server, as a tunnelled WebSocket inside the
// room's channel. The socket client drives it like a direct WebSocket.

#include "net/NetworkError.h"
#include "net/relay/RelayChannel.h"
#include "net/socket/SocketConnection.h"

#include <deque>

namespace halvery {

class RelaySocketDialer final : public SocketDialer
{
public:
    explicit RelaySocketDialer(std::shared_ptr<RelayChannel> channel)
        : m_channel(std::move(channel))
    {
    }
    std::shared_ptr<SocketConnection> connection(const HTTPRequest &request) override;
    // The channel belongs to the registry and outlives the dialer.
    void invalidate() override { }

private:
    std::shared_ptr<RelayChannel> m_channel;
};

class RelaySocketConnection final : public SocketConnection, public std::enable_shared_from_this<RelaySocketConnection>
{
public:
    RelaySocketConnection(std::shared_ptr<RelayChannel> channel, RelayWSOpenHead head, QUrl url);

    qint64 maximumMessageSize() const override { return m_maximumMessageSize; }
    void setMaximumMessageSize(qint64 bytes) override { m_maximumMessageSize = bytes; }
    std::optional<HTTPResponse> response() const override { return m_response; }
    int closeCode() const override { return m_closeCode; }

    void resume() override;
    QCoro::Task<SocketMessage> receive() override;
    // Sends go out one at a time, in the order they were made.
    void send(SocketMessage message, SocketCompletion done) override;
    void sendPing(SocketCompletion pong) override;
    void cancel(int closeCode, QByteArray reason = {}) override;

    [[nodiscard]] const RelayWSOpenHead &head() const { return m_head; }

private:
    using Opened = std::optional<RelayWebSocketStream>;
    static QCoro::Task<void> run(std::shared_ptr<RelaySocketConnection> self);
    static QCoro::Task<void> pump(std::weak_ptr<RelaySocketConnection> weak, RelayWebSocketStream stream);
    static QCoro::Task<void> drainSends(std::shared_ptr<RelaySocketConnection> self);
    void setResponse(int status);
    void endInbox(NetworkError::Code code);

    std::shared_ptr<RelayChannel> m_channel;
    RelayWSOpenHead m_head;
    QUrl m_url;
    // Messages with the wire bytes each stands for (credited once read).
    using Inbound = std::pair<SocketMessage, qint64>;
    std::shared_ptr<relay::AsyncQueue<Inbound>> m_inbox = std::make_shared<relay::AsyncQueue<Inbound>>();
    std::function<void(qint64)> m_consumed;
    qint64 m_maximumMessageSize = 1 << 20;
    std::optional<HTTPResponse> m_response;
    int m_closeCode = CloseCode::Invalid;
    std::shared_ptr<relay::AsyncResult<Opened>> m_opened;
    bool m_ended = false;
    bool m_cancelled = false;
    struct PendingSend
    {
        std::optional<QByteArray> text; // UTF-8
        SocketCompletion done;
    };
    std::deque<PendingSend> m_sends;
    bool m_sending = false;
};

} // namespace halvery
