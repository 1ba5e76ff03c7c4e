/*
 * Keeps a WebSocket to one server alive: run() checks the server, fetches the token, dials, serves
 * the connection until it fails, then waits and starts over. serve() runs a receive loop and a
 * ping loop side by side over a shared Link, and the first error from either ends both. The
 * generation number ties a run() to the start() that launched it; stop() and a later start() raise
 * it, and a coroutine that wakes with an old number quits. Code that resumes after a co_await
 * therefore checks that the object still exists and the generation is current before it touches
 * members.
 */
#include "net/socket/LiveSocket.h"

#include "net/Completion.h"
#include "net/DeviceToken.h"
#include "net/NetLog.h"
#include "net/NetworkError.h"
#include "net/local/EmbeddedServerIdentity.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace halvery {

// The state of one connection, shared by serve(), receiveLoop() and pingLoop(). Each holds it by
// shared_ptr, so it outlives the LiveSocket if a loop is still suspended when that goes.
struct LiveSocket::Link
{
    std::shared_ptr<SocketConnection> connection;
    bool helloSeen = false;
    qint64 onlineSinceMs = 0; // the clock's monotonic time of the first frame
    std::optional<qint64> lastPongMs;
    bool ended = false;
    Completion<std::exception_ptr> done; // the first error of the receive or ping loop
    // The ping loop's pause, ended early when the connection ends.
    std::shared_ptr<Completion<bool>> pingPause;
    TimerHandle pingTimer;

    void end()
    {
        // Set before the pause is resolved, so that the ping loop finds the flag when it wakes and
        // leaves without another ping.
        ended = true;
        pingTimer.cancel();
        if (pingPause)
            pingPause->resolve(false);
    }
};

LiveSocket::Hooks LiveSocket::defaultHooks(SecretStore &secrets)
{
    Hooks hooks;
    hooks.token = [store = KeychainTokenStore(secrets)](QUrl url) { return store.tokenFor(url); };
    hooks.onAuthorization
        = [](QUrl url, bool authorized) { DeviceTokenEvents::instance().reportAuthorization(url, authorized); };
    // The local server gets a token only after it proved its identity.
    hooks.allowsToken
        = [](QUrl url, bool fresh) { return EmbeddedServerIdentity::shared().allowsToken(std::move(url), fresh); };
    return hooks;
}

LiveSocket::LiveSocket(
    QUrl url, std::shared_ptr<SocketDialer> dialer, qint64 pingIntervalMs, Hooks hooks, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_dialer(std::move(dialer))
    , m_pingIntervalMs(pingIntervalMs)
    , m_hooks(std::move(hooks))
    , m_clock(clock)
{
    if (!m_hooks.token)
        m_hooks.token = [](QUrl) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    if (!m_hooks.allowsToken)
        m_hooks.allowsToken = [](QUrl, bool) -> QCoro::Task<bool> { co_return true; };
    if (!m_hooks.onAuthorization)
        m_hooks.onAuthorization = [](QUrl, bool) {};
    // A change in the device tokens cuts short the wait between attempts, so the next dial reads
    // the token anew.
    connect(&DeviceTokenEvents::instance(), &DeviceTokenEvents::didChange, this, &LiveSocket::wakeUp);
}

LiveSocket::~LiveSocket()
{
    cancelLoop();
    m_dialer->invalidate();
    m_connection.finish();
}

void LiveSocket::start()
{
    if (m_running)
        return;
    m_running = true;
    // A run() of an earlier start may still be suspended; the new number makes it quit instead of
    // dialling beside this one.
    ++m_generation;
    run(m_generation);
}

void LiveSocket::stop()
{
    if (!m_running)
        return;
    cancelLoop();
    // Published here because the cancelled run() returns without reporting its own end.
    m_connection.yield(ConnectionState::offline());
}

void LiveSocket::cancelLoop()
{
    // The flag and the generation change first: cancelling the connection and resolving the waiter
    // can resume coroutines, which must already see that they are outdated.
    m_running = false;
    ++m_generation;
    m_online.reset();
    std::shared_ptr<Link> current = std::exchange(m_current, {});
    if (current && !current->ended)
        current->connection->cancel(CloseCode::GoingAway);
    if (auto waiter = std::exchange(m_wakeWaiter, {}))
        waiter->resolve(true);
}

bool LiveSocket::sendText(QByteArray utf8)
{
    // Online begins with the server's first frame, not with the handshake, so messages before that
    // are dropped as well. A result of true means handed to the connection; a later failure is
    // only logged.
    if (!m_online) {
        qCInfo(lcNet, "Dropped a message while offline");
        return false;
    }
    m_online->connection->send(SocketMessage::text(std::move(utf8)), [](std::exception_ptr error) {
        if (error)
            qCCritical(lcNet, "Send failed: %s", qUtf8Printable(describeNetworkError(error)));
    });
    return true;
}

// Ends a running pause at once. With no pause under way, as during a dial, the wake is remembered
// and the next pause() returns immediately, unless the connection comes online first and clears
// it.
void LiveSocket::wakeUp()
{
    if (m_wakeWaiter && !m_wakeWaiter->isDone()) {
        std::exchange(m_wakeWaiter, {})->resolve(true);
        return;
    }
    m_isWakePending = true;
}

QUrl LiveSocket::webSocketURL(const QUrl &serverUrl)
{
    if (!serverUrl.isValid())
        return serverUrl;
    QUrl url = serverUrl;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        url.setScheme(QStringLiteral("wss"));
    else if (scheme == u"http")
        url.setScheme(QStringLiteral("ws"));
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    if (!path.endsWith(QLatin1String("/ws")))
        path += QLatin1String("/ws");
    url.setPath(path, QUrl::TolerantMode);
    return url.isValid() ? url : serverUrl;
}

// Closes over a frame one side could not accept. Dialling again would probably meet the same
// frame, so run() lets the backoff grow after them even when the connection had been up for long.
bool LiveSocket::isRefusedFrameClose(int closeCode)
{
    return closeCode == CloseCode::ProtocolError || closeCode == CloseCode::UnsupportedData
        || closeCode == CloseCode::InvalidPayload || closeCode == CloseCode::MessageTooBig;
}

qint64 LiveSocket::backoffDelayMs(int attempt)
{
    // Attempts 0 to 4 wait 1, 2, 4, 8 and 15 seconds; the last would be 16 without the cap. The
    // clamp keeps the shift in range for negative or large counts.
    const int exponent = std::clamp(attempt, 0, 4);
    return std::min<qint64>(qint64(1) << exponent, 15) * 1000;
}

std::optional<QByteArray> LiveSocket::appVersionHeader()
{
    const QString version = QCoreApplication::applicationVersion();
    const QString build
        = QCoreApplication::instance() ? QCoreApplication::instance()->property("buildVersion").toString() : QString();
    if (version.isEmpty() || build.isEmpty())
        return std::nullopt;
    // Version "1.2" and build "34" give "1.2 (34)". If either is missing the header is left out
    // altogether.
    return (version + QStringLiteral(" (") + build + u')').toUtf8();
}

QString LiveSocket::connectionEndedMessage(
    const std::exception_ptr &error, const QUrl &url, std::optional<qint64> lastPongMs)
{
    // The value is the round trip of the last answered ping, not the time since it: 40 ms prints
    // as "0.04 s".
    const QString pong
        = lastPongMs ? QString::asprintf("%.2f s", double(*lastPongMs) / 1000.0) : QStringLiteral("none");
    // Error texts of the network stack may quote the address: no part of the
    // line carries the URL's user name or password.
    return QStringLiteral("Connection ended: ") + withoutCredentials(describeNetworkError(error), url)
        + QStringLiteral(", server ") + loggableURL(url) + QStringLiteral(", last pong ") + pong;
}

// Sends one ping and gives its round trip in milliseconds, or throws the send error or TimedOut.
// The pong handler and the timer share the slot, which lives on after this coroutine, so a pong
// that comes after the timeout finds it done and is only logged. The clock is held by reference
// and must outlive the handler.
QCoro::Task<qint64> LiveSocket::ping(Clock &clock, std::function<void(SocketCompletion)> sendPing, qint64 pongTimeoutMs)
{
    const qint64 start = clock.monotonicMs();
    auto slot = std::make_shared<Completion<qint64>>();
    Clock *clockPtr = &clock;
    sendPing([slot, clockPtr, start](std::exception_ptr error) {
        if (slot->isDone()) {
            qCInfo(lcNet, "Pong handler called again, ignored: %s",
                error ? qUtf8Printable(describeNetworkError(error)) : "no error");
            return;
        }
        if (error)
            slot->reject(error);
        else
            slot->resolve(clockPtr->monotonicMs() - start);
    });
    TimerHandle timer = clock.schedule(
        pongTimeoutMs, [slot] { slot->reject(std::make_exception_ptr(NetworkError(NetworkError::TimedOut))); });
    try {
        const qint64 roundTrip = co_await slot->wait();
        timer.cancel();
        co_return roundTrip;
    } catch (...) {
        timer.cancel();
        throw;
    }
}

QCoro::Task<void> LiveSocket::pause(qint64 delayMs)
{
    // A wake that came before the pause is used up here, so it skips one wait and no more.
    if (m_isWakePending) {
        m_isWakePending = false;
        co_return;
    }
    auto waiter = std::make_shared<Completion<bool>>();
    m_wakeWaiter = waiter;
    TimerHandle timer = m_clock.schedule(delayMs, [waiter] { waiter->resolve(true); });
    co_await waiter->wait();
    // Only locals are used after the wait, since the LiveSocket may have been destroyed during it.
    timer.cancel();
}

QCoro::Task<void> LiveSocket::run(quint64 generation)
{
    QPointer<LiveSocket> self(this);
    int attempt = 0;
    while (self && isCurrent(generation)) {
        m_connection.yield(ConnectionState::connecting());
        // The identity check comes before the token is even read, and is asked to be fresh for
        // each attempt.
        const bool allowed = co_await m_hooks.allowsToken(m_url, true);
        if (!self || !isCurrent(generation))
            co_return;
        if (!allowed) {
            m_connection.yield(
                ConnectionState::offline(std::make_exception_ptr(NetworkError(NetworkError::CannotConnectToHost))));
            co_await pause(backoffDelayMs(attempt));
            ++attempt;
            continue;
        }

        HTTPRequest request;
        request.url = m_url;
        request.timeoutMs = kHandshakeTimeoutMs;
        // Read again on every attempt, so a token stored since the last one is used without a
        // restart.
        const std::optional<QString> token = co_await m_hooks.token(m_url);
        if (!self || !isCurrent(generation))
            co_return;
        if (token && !token->isEmpty()) {
            if (!DeviceToken::mayCarryToken(m_url)) {
                // Never in the clear: this attempt fails without a connection.
                const std::exception_ptr refused = DeviceToken::insecureTokenError(m_url);
                qCWarning(lcNet, "%s", qUtf8Printable(describeNetworkError(refused)));
                m_connection.yield(ConnectionState::offline(refused));
                co_await pause(backoffDelayMs(attempt));
                ++attempt;
                continue;
            }
            request.setHeader("Authorization", "Bearer " + token->toUtf8());
        }
        if (const auto version = appVersionHeader())
            request.setHeader("X-Quorvane-App-Version", *version);

        auto link = std::make_shared<Link>();
        link->connection = m_dialer->connection(request);
        link->connection->setMaximumMessageSize(kMaximumMessageSize);
        // Published before resume() so that stop() can cancel a connection still in its handshake.
        m_current = link;
        link->connection->resume();

        const std::exception_ptr error = (co_await serve(link, generation)).error;
        if (!self || !isCurrent(generation))
            co_return;
        if (m_current == link)
            m_current.reset();

        const std::optional<HTTPResponse> response = link->connection->response();
        // A refusal shows in two ways: as status 401 to the handshake, or as a close code once the
        // socket is open.
        if ((response && response->isHTTP && response->status == 401)
            || link->connection->closeCode() == CloseCode::NotPaired) {
            qCInfo(lcNet, "The server refused this device: not paired");
            m_hooks.onAuthorization(m_url, false);
            // The hook runs outside code that may stop or destroy this object, so both are checked
            // again.
            if (!self || !isCurrent(generation))
                co_return;
        }
        qCInfo(lcNet, "%s", qUtf8Printable(connectionEndedMessage(error, m_url, link->lastPongMs)));
        m_connection.yield(ConnectionState::offline(error));

        // A connection that stayed online a while starts the backoff again,
        // unless it ended over a frame the client refused (too large,
        // malformed): a server that closes right after its hello would else
        // be dialled every second for ever.
        const bool stayedUp
            = link->helloSeen && m_clock.monotonicMs() - link->onlineSinceMs >= kStableOnlineMs;
        if (stayedUp && !isRefusedFrameClose(link->connection->closeCode())) {
            // The wait after a stable connection counts as attempt 0: it lasts 1 second, and if
            // the next dial fails the waits go on with 2, 4 and 8 seconds.
            co_await pause(backoffDelayMs(0));
            attempt = 1;
        } else {
            co_await pause(backoffDelayMs(attempt));
            ++attempt;
        }
    }
}

QCoro::Task<LiveSocket::Ended> LiveSocket::serve(std::shared_ptr<Link> link, quint64 generation)
{
    QPointer<LiveSocket> self(this);
    {
        // Both loops start here and run on after their task objects go at the end of the block, as
        // QCoro coroutines do. They report back only through link->done.
        auto receiving = receiveLoop(link, generation);
        auto pinging = pingLoop(link, m_pingIntervalMs, m_clock);
    }
    std::exception_ptr first;
    try {
        first = co_await link->done.wait();
    } catch (...) {
        first = std::make_exception_ptr(NetworkError(NetworkError::Unknown));
    }
    // The link is marked ended before the cancel, because the cancel fails the pending receive and
    // pings, and the loops must take those errors as the end and not as news.
    link->end();
    link->connection->cancel(CloseCode::GoingAway);
    // Cleared only if it is still this link, so a newer connection's state is left alone.
    if (self && m_online == link)
        m_online.reset();
    co_return Ended { first };
}

QCoro::Task<void> LiveSocket::receiveLoop(std::shared_ptr<Link> link, quint64 generation)
{
    QPointer<LiveSocket> self(this);
    while (true) {
        SocketMessage message;
        try {
            message = co_await link->connection->receive();
        } catch (...) {
            link->done.resolve(std::current_exception());
            co_return;
        }
        // A frame that arrives after the connection was given up or replaced is discarded, not
        // delivered.
        if (link->ended || !self || !isCurrent(generation)) {
            link->done.resolve(std::make_exception_ptr(CancelledError()));
            co_return;
        }
        // The first frame, whatever it holds, proves that the server accepted the connection.
        // m_online is set before the state is published so that a listener can send right away,
        // and the frame itself still goes to the handler below.
        if (!link->helloSeen) {
            link->helloSeen = true;
            link->onlineSinceMs = m_clock.monotonicMs();
            m_online = link;
            ++m_onlineSerial;
            m_isWakePending = false;
            m_connection.yield(ConnectionState::online());
            m_hooks.onAuthorization(m_url, true);
            // Publishing and the hook may have stopped or destroyed this object. The frame is then
            // skipped without touching members, and the next turn of the loop leaves through the
            // checks above.
            if (!self || !isCurrent(generation) || link->ended)
                continue;
        }
        if (m_frameHandler)
            m_frameHandler(message);
    }
}

// Uses the link, the interval and the clock but no member state, so it needs no check that the
// LiveSocket still exists. One missed pong is forgiven; a second in a row ends the connection,
// which puts the loss of a silent peer at most about two intervals and two pong timeouts after the
// last pong. With an interval of 0 pings follow each other without a pause.
QCoro::Task<void> LiveSocket::pingLoop(std::shared_ptr<Link> link, qint64 intervalMs, Clock &clock)
{
    bool missedPong = false;
    while (!link->ended) {
        if (intervalMs > 0) {
            auto pause = std::make_shared<Completion<bool>>();
            // A new completion for each round, since one is resolved only once; it and the timer
            // are kept on the link so that end() can cut the wait short.
            link->pingPause = pause;
            link->pingTimer = clock.schedule(intervalMs, [pause] { pause->resolve(true); });
            co_await pause->wait();
        }
        if (link->ended)
            co_return;
        try {
            // Named, not a lambda inside the co_await: GCC 12 destroys such
            // a closure twice.
            std::function<void(SocketCompletion)> sendPing
                = [connection = link->connection](SocketCompletion pong) { connection->sendPing(std::move(pong)); };
            const qint64 roundTrip = co_await ping(clock, std::move(sendPing), kPongTimeoutMs);
            link->lastPongMs = roundTrip;
            missedPong = false;
        } catch (const NetworkError &error) {
            // An error after the end comes from the connection being cancelled and is not
            // reported.
            if (link->ended)
                co_return;
            // Only a timeout is forgiven: errors such as a lost connection mean that another ping
            // cannot succeed.
            if (error.code() == NetworkError::TimedOut && !missedPong) {
                missedPong = true;
                continue;
            }
            link->done.resolve(std::current_exception());
            co_return;
        } catch (...) {
            link->done.resolve(std::current_exception());
            co_return;
        }
    }
}

} // namespace halvery
