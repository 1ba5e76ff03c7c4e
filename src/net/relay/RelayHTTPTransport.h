#pragma once

// HTTP over a relay channel: each request is one request stream of the
// room's channel. Refusals of the relay come back as made-up HTTP answers
// (401 for an unknown device, 426 for an outdated app), so the server client
// cannot tell a relayed server from a direct one.

#include "net/http/HTTPTransport.h"
#include "net/relay/RelayChannel.h"

namespace halvery {

namespace RelayWire {
// The percent-encoded path (and "?" query) sent to the server; "/" when empty.
[[nodiscard]] QString path(const QUrl &url);
// Header fields with lower-case names, sorted by name (stable).
[[nodiscard]] HeaderList headers(const HTTPHeaders &headers);
} // namespace RelayWire

class RelayHTTPTransport final : public HTTPTransport
{
public:
    RelayHTTPTransport(std::shared_ptr<RelayChannel> channel, qint64 timeoutMs, Clock &clock);

    // Exactly one of the answer, the timeout or a failure finishes a call.
    QCoro::Task<HTTPReply> data(HTTPRequest request) override;
    void invalidate() override;

    [[nodiscard]] int inFlight() const { return m_inFlight; }
    [[nodiscard]] bool holdsChannel() const { return m_channel != nullptr; }

    // The reply for a failed request: made-up 401/426, or the error to throw.
    [[nodiscard]] static HTTPReply outcome(std::exception_ptr error, const QUrl &url);
    [[nodiscard]] static HTTPResponse urlResponse(const RelayResponseHead &head, const QUrl &url);

private:
    void endRequest();

    qint64 m_timeoutMs;
    Clock &m_clock;
    std::shared_ptr<RelayChannel> m_channel;
    int m_inFlight = 0;
    bool m_invalidated = false;
};

} // namespace halvery
