#pragma once

// The live socket's dialer for a relayed server whose room this device holds
// no key for (it is not paired through the relay). Like the HTTP client's
// UnpairedRelayTransport it never touches the network: every connection is
// refused at once as a device that is not paired (response 401), so the
// socket client reports it and the server shows as needing pairing. The
// entry's URL is a placeholder that must never be dialled.

#include "net/socket/SocketConnection.h"

#include <QtCore/QUrl>

namespace halvery {

class UnpairedRelaySocketDialer final : public SocketDialer
{
public:
    std::shared_ptr<SocketConnection> connection(const HTTPRequest &request) override;
    void invalidate() override { }
};

class UnpairedRelaySocketConnection final : public SocketConnection
{
public:
    explicit UnpairedRelaySocketConnection(QUrl url);

    qint64 maximumMessageSize() const override { return m_maximumMessageSize; }
    void setMaximumMessageSize(qint64 bytes) override { m_maximumMessageSize = bytes; }
    std::optional<HTTPResponse> response() const override { return m_response; }
    int closeCode() const override { return CloseCode::Invalid; }

    // Records the refusal (401); receive() then fails with CannotConnectToHost.
    void resume() override;
    QCoro::Task<SocketMessage> receive() override;
    void send(SocketMessage message, SocketCompletion done) override;
    void sendPing(SocketCompletion pong) override;
    void cancel(int closeCode, QByteArray reason = {}) override;

private:
    QUrl m_url;
    qint64 m_maximumMessageSize = 1 << 20;
    std::optional<HTTPResponse> m_response;
    bool m_cancelled = false;
};

} // namespace halvery
