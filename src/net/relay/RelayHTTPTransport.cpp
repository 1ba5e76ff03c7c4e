/*
 * Carries HTTP calls over a relay channel and turns the results and failures back into ordinary
 * HTTP replies or network errors. For each call, data() starts a detached worker and waits on a
 * shared call state, which the worker, a timer and a cancellation compete to finish. The first one
 * wins, and the others find the result done and leave it alone. Giving up also resets the stream,
 * even if it has not been opened yet. After invalidation the channel is held until the last
 * running call ends.
 */
#include "net/relay/RelayHTTPTransport.h"

#include "net/Cancellation.h"
#include "net/NetworkError.h"

#include <algorithm>

namespace halvery {

QString RelayWire::path(const QUrl &url)
{
    if (!url.isValid())
        return QStringLiteral("/");
    QString result = url.path(QUrl::FullyEncoded);
    if (result.isEmpty())
        result = QStringLiteral("/");
    if (url.hasQuery())
        result += u'?' + url.query(QUrl::FullyEncoded);
    return result;
}

HeaderList RelayWire::headers(const HTTPHeaders &headers)
{
    HeaderList list;
    for (const auto &[name, value] : headers)
        list.append(QStringList { QString::fromUtf8(name).toLower(), QString::fromUtf8(value) });
    // Stable, so repeated fields keep their given order: X-B: 1, A: 2, x-b: 3 becomes a: 2, x-b:
    // 1, x-b: 3.
    std::stable_sort(list.begin(), list.end(), [](const QStringList &a, const QStringList &b) { return a[0] < b[0]; });
    return list;
}

namespace {

// The state of one call, shared by the work, the timer and the caller.
struct PendingCall
{
    std::shared_ptr<relay::AsyncResult<HTTPReply>> result = relay::AsyncResult<HTTPReply>::make();
    // Empty until the channel has opened the stream.
    std::optional<quint32> streamID;
    // Remembers a give-up that came before there was an id; the callback in work() then sends the
    // reset as soon as the id is known.
    bool resetWhenOpened = false;
    TimerHandle timer;
    std::weak_ptr<RelayChannel> channel;

    void finish(std::exception_ptr error, std::optional<HTTPReply> reply)
    {
        if (result->isDone())
            return;
        timer.cancel();
        if (reply)
            result->resolve(std::move(*reply));
        else
            result->fail(std::move(error));
    }
    // Ends the call from the caller's side, for a timeout or a cancellation. The stream is reset
    // now if its id is known, otherwise when it opens; the waiting caller gets the error without
    // waiting for either.
    void giveUp(std::exception_ptr error)
    {
        if (result->isDone())
            return;
        timer.cancel();
        if (streamID)
            sendReset(*streamID);
        else
            resetWhenOpened = true;
        result->fail(std::move(error));
    }
    void sendReset(quint32 id)
    {
        // Posted because work() can call this from inside request(), right after the stream was
        // opened. The reset then runs once request() has suspended and not in the middle of its
        // setup.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = channel, id] {
                if (auto ch = weak.lock())
                    ch->resetStream(id, ChannelResetCode::cancelled);
            },
            Qt::QueuedConnection);
    }
};

// Builds a JSON reply such as {"error":"device not paired"}, in the same shape as one received
// from a server.
HTTPReply madeUp(int status, const QByteArray &message, const QUrl &url)
{
    RelayResponseHead head { status, { { "content-type", "application/json" } } };
    const QByteArray body = QJsonDocument(QJsonObject { { QStringLiteral("error"), QString::fromUtf8(message) } })
                                .toJson(QJsonDocument::Compact);
    return HTTPReply { body, RelayHTTPTransport::urlResponse(head, url) };
}

// Lets no exception out: data() does not await this task, so an escaping error would be lost and
// the caller would wait for the timeout.
QCoro::Task<void> work(std::shared_ptr<RelayChannel> channel, std::shared_ptr<PendingCall> call, RelayRequestHead head,
    QByteArray body, QUrl url, qint64 maximumReplySize)
{
    std::exception_ptr failure;
    try {
        auto requesting = channel->request(
            std::move(head), std::move(body),
            [call](quint32 id) {
                call->streamID = id;
                if (call->resetWhenOpened)
                    call->sendReset(id);
            },
            maximumReplySize);
        auto [responseHead, responseBody] = co_await requesting;
        call->finish(
            nullptr, HTTPReply { std::move(responseBody), RelayHTTPTransport::urlResponse(responseHead, url) });
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        // outcome() either returns a made-up reply or throws, and both finish the call. If it was
        // given up before, finish() changes nothing.
        call->finish(nullptr, RelayHTTPTransport::outcome(failure, url));
    } catch (...) {
        call->finish(std::current_exception(), std::nullopt);
    }
}

} // namespace

RelayHTTPTransport::RelayHTTPTransport(std::shared_ptr<RelayChannel> channel, qint64 timeoutMs, Clock &clock)
    : m_timeoutMs(timeoutMs)
    , m_clock(clock)
    , m_channel(std::move(channel))
{
}

HTTPResponse RelayHTTPTransport::urlResponse(const RelayResponseHead &head, const QUrl &url)
{
    HTTPResponse response;
    response.status = int(head.status);
    response.httpVersion = "HTTP/1.1";
    response.url = url.isEmpty() ? RelayRoute::placeholderURL() : url;
    for (const QStringList &entry : head.headers) {
        if (entry.size() != 2)
            continue;
        const QByteArray name = entry[0].toUtf8();
        const QByteArray value = entry[1].toUtf8();
        // Names are compared exactly as they came, case included. Repeated fields are joined in
        // order: a: 1 and a: 2 become "a: 1, 2".
        auto it = std::find_if(
            response.headers.begin(), response.headers.end(), [&](const auto &field) { return field.first == name; });
        if (it != response.headers.end())
            it->second += ", " + value;
        else
            response.headers.append({ name, value });
    }
    return response;
}

// Sorts a failure by type. An unknown device and a needed update become replies; other channel
// errors, such as macOffline, leave their handler and reach the final throw, as stream errors do.
// A NetworkError passes unchanged, so the size limit error of request() keeps its meaning.
HTTPReply RelayHTTPTransport::outcome(std::exception_ptr error, const QUrl &url)
{
    try {
        std::rethrow_exception(error);
    } catch (const RelayChannelError &e) {
        if (e.kind() == RelayChannelError::Kind::unknownDevice)
            return madeUp(401, "device not paired", url);
        if (e.kind() == RelayChannelError::Kind::needsUpdate)
            return madeUp(426, "Update the app to connect to this computer", url);
    } catch (const CancelledError &) {
        throw NetworkError(NetworkError::Cancelled);
    } catch (const NetworkError &) {
        throw;
    } catch (...) {
    }
    throw NetworkError(NetworkError::CannotConnectToHost);
}

QCoro::Task<HTTPReply> RelayHTTPTransport::data(HTTPRequest request)
{
    if (m_invalidated || !m_channel)
        throw NetworkError(NetworkError::Cancelled);
    // Counted before the first suspension, so an invalidate() during the call sees it as running.
    ++m_inFlight;
    auto channel = m_channel;
    auto call = std::make_shared<PendingCall>();
    call->channel = channel;
    RelayRequestHead head { QString::fromUtf8(request.method.isEmpty() ? QByteArray("GET") : request.method),
        RelayWire::path(request.url), RelayWire::headers(request.headers) };
    // The worker starts at once and may finish the call before the timer is set; a timer that
    // fires later returns at isDone().
    work(channel, call, std::move(head), request.body, request.url, request.maximumReplySize);
    call->timer = m_clock.schedule(
        m_timeoutMs, [call] { call->giveUp(std::make_exception_ptr(NetworkError(NetworkError::TimedOut))); });
    // A caller that gives up resets the stream with "cancelled" at once,
    // instead of leaving it open until the time limit.
    Cancellation::Subscription cancelled;
    if (request.cancellation) {
        cancelled = request.cancellation->onCancel(
            [call] { call->giveUp(std::make_exception_ptr(NetworkError(NetworkError::Cancelled))); });
    }
    std::optional<HTTPReply> reply;
    std::exception_ptr failure;
    try {
        auto waiting = call->result;
        reply = co_await waiting->wait();
    } catch (...) {
        // Stored instead of left to propagate, so that endRequest() runs on failure too and the
        // count stays right.
        failure = std::current_exception();
    }
    endRequest();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*reply);
}

void RelayHTTPTransport::endRequest()
{
    // With two calls running at invalidation, the first to end brings the count to 1 and keeps the
    // channel; the second brings it to 0 and releases it.
    --m_inFlight;
    if (m_invalidated && m_inFlight == 0)
        m_channel.reset();
}

void RelayHTTPTransport::invalidate()
{
    m_invalidated = true;
    if (m_inFlight == 0)
        m_channel.reset();
}

} // namespace halvery
