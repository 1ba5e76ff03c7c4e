#pragma once

// WebSocket connections straight to the server, over QWebSocket.
//
// QWebSocket reports a refused opening handshake only in its error text
// ("... Unhandled http status code: 401 (Unauthorized)."); the connection
// reads the status from there, so response() carries e.g. 401 for a device
// that is not paired. One attempt is one handshake.

#include "net/AsyncStream.h"
#include "net/Clock.h"
#include "net/socket/SocketConnection.h"

#include <QtCore/QPointer>

#include <deque>

class QWebSocket;

namespace halvery {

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
    struct LaterDeleter
    {
        void operator()(QWebSocket *socket) const;
    };
    // Deleted later: the connection may go while one of its signals runs.
    std::unique_ptr<QWebSocket, LaterDeleter> m_socket;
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

// The HTTP status of a refused opening handshake, read from QWebSocket's
// error text; nothing when the text names none (a refused TCP connection, a
// TLS failure).
[[nodiscard]] std::optional<int> refusedHandshakeStatus(const QString &errorString);

} // namespace halvery
