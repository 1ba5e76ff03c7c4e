/*
 * Decides whether the local token may go to a URL by having the local server prove that it holds
 * that token. allowsToken answers at once for other servers and after a remembered success;
 * otherwise the first caller runs verifiedLocalToken and later ones wait on its Flight. Success is
 * kept in m_matched; reset() clears it and raises m_generation, so that a proof already running
 * cannot set it again.
 */
#include "net/local/EmbeddedServerIdentity.h"

#include "net/NetLog.h"
#include "net/ServerEntry.h"
#include "net/local/EmbeddedServer.h"
#include "net/local/ServerIdentityProof.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <coroutine>
#include <vector>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcEmbedded, "quorvane.embedded-server")
}

// One proof shared by every caller that arrives while it runs.
struct EmbeddedServerIdentity::Flight
{
    std::optional<bool> result;
    std::vector<std::coroutine_handle<>> waiters;

    void finish(bool allowed)
    {
        // The result is set before anyone is resumed: await_resume reads it, and a co_await that
        // comes later finds it ready and does not suspend.
        result = allowed;
        const auto resume = std::move(waiters);
        waiters.clear();
        for (std::coroutine_handle<> handle : resume)
            handle.resume();
    }

    struct Awaiter
    {
        Flight &flight;
        bool await_ready() const noexcept { return flight.result.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { flight.waiters.push_back(handle); }
        bool await_resume() const noexcept { return flight.result.value_or(false); }
    };
    Awaiter operator co_await() { return Awaiter { *this }; }
};

EmbeddedServerIdentity::EmbeddedServerIdentity(
    QUrl serverURL, ReadToken readToken, RequestProof requestProof, QObject *parent)
    : QObject(parent)
    , m_serverURL(std::move(serverURL))
    , m_readToken(std::move(readToken))
    , m_requestProof(std::move(requestProof))
{
    if (!m_readToken)
        m_readToken = [] { return EmbeddedServer::readLocalToken(EmbeddedServer::localTokenPath()); };
    if (!m_requestProof) {
        m_requestProof = [](QUrl url, QString nonce) {
            return ServerIdentityProof::requestProof(std::move(url), std::move(nonce));
        };
    }
}

EmbeddedServerIdentity::~EmbeddedServerIdentity() = default;

EmbeddedServerIdentity &EmbeddedServerIdentity::shared()
{
    static EmbeddedServerIdentity identity(EmbeddedServer::url());
    return identity;
}

void EmbeddedServerIdentity::reset()
{
    m_matched = false;
    ++m_generation;
}

QCoro::Task<std::optional<QString>> EmbeddedServerIdentity::verifiedLocalToken()
{
    const std::optional<QString> token = m_readToken();
    if (!token)
        co_return std::nullopt;
    const QString nonce = ServerIdentityProof::makeNonce();
    // Taken before the first suspension. If it is 4 here and reset() makes it 5 during the
    // request, the comparison below fails and m_matched stays false, though this caller still gets
    // its token.
    const quint64 generation = m_generation;
    // This object may be gone when the request returns, so the code after the co_await uses only
    // the guarded pointer and local copies.
    QPointer<EmbeddedServerIdentity> self(this);
    const QUrl url = m_serverURL;
    std::optional<QString> proof;
    try {
        proof = co_await m_requestProof(url, nonce);
    } catch (...) {
    }
    // A request that threw also ends here, without the critical log, which is kept for a server
    // that answered with a wrong proof.
    if (!proof)
        co_return std::nullopt;
    if (!ServerIdentityProof::matches(*proof, *token, nonce)) {
        qCCritical(lcEmbedded, "Server at %s answered a wrong identity proof", qUtf8Printable(loggableURL(url)));
        co_return std::nullopt;
    }
    if (self && self->m_generation == generation)
        self->m_matched = true;
    co_return token;
}

QCoro::Task<bool> EmbeddedServerIdentity::allowsToken(QUrl url, bool fresh)
{
    if (!EmbeddedServer::isEmbedded(url))
        co_return true;
    if (m_matched && !fresh)
        co_return true;
    if (m_inFlight) {
        // This copy keeps the Flight alive while the caller is suspended, since the caller that
        // started it drops m_inFlight. A caller asking for a fresh proof joins a running one too.
        const std::shared_ptr<Flight> flight = m_inFlight;
        const bool allowed = co_await *flight;
        co_return allowed;
    }
    const auto flight = std::make_shared<Flight>();
    m_inFlight = flight;
    QPointer<EmbeddedServerIdentity> self(this);
    const std::optional<QString> token = co_await verifiedLocalToken();
    // Cleared before finish(), which runs the waiters inside the call: one that asks again must
    // start a new proof, not join the finished one.
    if (self && self->m_inFlight == flight)
        self->m_inFlight.reset();
    flight->finish(token.has_value());
    co_return token.has_value();
}

} // namespace halvery
