#pragma once

// WebSocket connections straight to the server. A text message is handed on
// as the UTF-8 bytes it came in (a page of megabytes is never turned into
// UTF-16 and back on the owner's thread); response() carries the status of a
// refused handshake, e.g. 401 for a device that is not paired. One attempt
// is one handshake.

#include "net/AsyncStream.h"
#include "net/Clock.h"
#include "net/socket/SocketConnection.h"

#include <QtCore/QPointer>

#include <deque>

namespace halvery {

class TcpWebSocket;

class DirectSocketConnection final : public SocketConnection,
                                     public std::enable_shared_from_this<DirectSocketConnection>
{
public:
    DirectSocketConnection(HTTPRequest request, Clock &clock);
    ~DirectSocketConnection() override;

    qint64 maximumMessageSize() const override { return m_maximumMessageSize; }
    void setMaximumMessageSize(qint64 bytes) override;
    std::optional<HTTPResponse> response() const override { return m_response; }
    int closeCode() const override { return m_closeCode; }

    void resume() override;
    QCoro::Task<SocketMessage> receive() override;
    void send(SocketMessage message, SocketCompletion done) override;
    void sendPing(SocketCompletion pong) override;
    void cancel(int closeCode, QByteArray reason = {}) override;

private:
    void fail(std::exception_ptr error);
    void failFromSocket();
    void failPendingPongs(const std::exception_ptr &error);

    HTTPRequest m_request;
    Clock &m_clock;
    void onEnded();

    struct LaterDeleter
    {
        void operator()(TcpWebSocket *socket) const;
    };
    // Deleted later: the connection may go while one of its handlers runs.
    std::unique_ptr<TcpWebSocket, LaterDeleter> m_socket;
    qint64 m_maximumMessageSize = 16 * 1024 * 1024;
    std::optional<HTTPResponse> m_response;
    int m_closeCode = CloseCode::Invalid;
    bool m_opened = false;
    bool m_ended = false;
    bool m_cancelled = false;
    std::exception_ptr m_error;
    std::deque<std::pair<QByteArray, SocketCompletion>> m_pendingPongs;
    quint64 m_pingCount = 0;
    TimerHandle m_handshakeTimer;
    AsyncStream<SocketMessage> m_inbox;
};

class DirectSocketDialer final : public SocketDialer
{
public:
    explicit DirectSocketDialer(Clock &clock = Clock::system())
        : m_clock(clock)
    {
    }
    std::shared_ptr<SocketConnection> connection(const HTTPRequest &request) override;
    void invalidate() override { }

private:
    Clock &m_clock;
};

} // namespace halvery
