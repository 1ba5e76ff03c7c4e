#pragma once

// HTTP straight to the server over QNetworkAccessManager, with a time limit
// per request measured on the given clock.

#include "net/Clock.h"
#include "net/http/HTTPTransport.h"

#include <memory>

class QNetworkAccessManager;

namespace halvery {

class DirectHTTPTransport final : public HTTPTransport, public std::enable_shared_from_this<DirectHTTPTransport>
{
public:
    // Use create(): a running call keeps its transport alive.
    static std::shared_ptr<DirectHTTPTransport> create(qint64 timeoutMs, Clock &clock = Clock::system());
    ~DirectHTTPTransport() override;

    // Throws NetworkError: TimedOut after the time limit (the shorter of the
    // transport's and the request's), Cancelled after invalidate(), and the
    // code matching any other network failure. Any HTTP status is a reply.
    QCoro::Task<HTTPReply> data(HTTPRequest request) override;
    // Calls already running finish; later calls fail with Cancelled.
    void invalidate() override { m_invalidated = true; }

    [[nodiscard]] qint64 timeoutMs() const { return m_timeoutMs; }

private:
    DirectHTTPTransport(qint64 timeoutMs, Clock &clock);

    qint64 m_timeoutMs;
    Clock &m_clock;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    bool m_invalidated = false;
};

// Stands in for the relay transport when this device holds no key for a
// relayed server's room: answers every request at once, without touching
// the network, with 401 {"error":"device not paired"}.
class UnpairedRelayTransport final : public HTTPTransport
{
public:
    QCoro::Task<HTTPReply> data(HTTPRequest request) override;
    void invalidate() override { }

    // The URL used when a request has none; it can never resolve.
    static QUrl placeholderUrl() { return QUrl(QStringLiteral("https://unpaired-relay.invalid/")); }
};

} // namespace halvery
