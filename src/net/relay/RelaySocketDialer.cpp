/*
 * Presents a WebSocket tunnelled through the relay channel as an ordinary socket connection.
 * resume() starts run(), which opens the stream, records the response and resolves m_opened. From
 * then on pump() moves messages from the stream into m_inbox, where receive() takes them and
 * credits their bytes. send() queues messages for drainSends(), which waits on m_opened before
 * using the stream. m_ended says that the inbox has been finished, m_cancelled that cancel() was
 * called.
 */
#include "net/relay/RelaySocketDialer.h"

#include "net/NetworkError.h"
#include "net/relay/RelayHTTPTransport.h"

#include <QtCore/QUtf8StringView>

namespace halvery {

namespace {
// The URL loading system's "data not allowed".
constexpr auto kDataNotAllowed = NetworkError::Code(-1020);

std::exception_ptr networkError(NetworkError::Code code)
{
    return std::make_exception_ptr(NetworkError(code));
}
} // namespace

// Opens nothing yet; the tunnel starts with resume(). The URL is kept for the response.
std::shared_ptr<SocketConnection> RelaySocketDialer::connection(const HTTPRequest &request)
{
    return std::make_shared<RelaySocketConnection>(
        m_channel, RelayWSOpenHead { RelayWire::path(request.url), RelayWire::headers(request.headers) }, request.url);
}

RelaySocketConnection::RelaySocketConnection(std::shared_ptr<RelayChannel> channel, RelayWSOpenHead head, QUrl url)
    : m_channel(std::move(channel))
    , m_head(std::move(head))
    , m_url(std::move(url))
{
}

void RelaySocketConnection::setResponse(int status)
{
    HTTPResponse response;
    response.status = status;
    response.httpVersion = "HTTP/1.1";
    response.url = m_url.isEmpty() ? RelayRoute::placeholderURL() : m_url;
    m_response = response;
}

// Other methods check m_ended before calling this, so that the first reason for the end stays,
// such as Cancelled from cancel().
void RelaySocketConnection::endInbox(NetworkError::Code code)
{
    m_ended = true;
    m_inbox->finish(networkError(code));
}

void RelaySocketConnection::resume()
{
    if (m_opened || m_cancelled)
        return;
    // Made before run() starts, which copies it at once. It also marks the connection as resumed,
    // so a second resume() does nothing.
    m_opened = relay::AsyncResult<Opened>::make();
    run(shared_from_this());
}

// Holds the connection alive while the tunnel opens. Each way out resolves `opened`, with nullopt
// when there is no usable stream; otherwise drainSends() and cancel() would wait on it forever.
QCoro::Task<void> RelaySocketConnection::run(std::shared_ptr<RelaySocketConnection> self)
{
    auto opened = self->m_opened;
    std::optional<RelayWebSocketStream> stream;
    std::exception_ptr failure;
    try {
        // Messages over the connection's limit close the tunnel with 1009.
        auto opening = self->m_channel->openWebSocket(self->m_head, self->m_maximumMessageSize);
        stream = co_await opening;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const RelayChannelError &e) {
            // Two refusals are turned into the HTTP status a caller can read from response().
            // Other errors leave the response empty.
            if (e.kind() == RelayChannelError::Kind::unknownDevice)
                self->setResponse(401);
            else if (e.kind() == RelayChannelError::Kind::needsUpdate)
                self->setResponse(426);
        } catch (...) {
        }
        if (!self->m_ended)
            self->endInbox(NetworkError::CannotConnectToHost);
        opened->resolve(std::nullopt);
        co_return;
    }
    // Set before the inbox ends, so that a reader woken by the failure already finds the status.
    self->setResponse(int(stream->status));
    if (stream->status != 101) {
        if (!self->m_ended)
            self->endInbox(NetworkError::BadServerResponse);
        opened->resolve(std::nullopt);
        co_return;
    }
    // cancel() came while the tunnel was opening. It is closed here, and the nullopt tells the
    // waiter that cancel() started to leave it alone.
    if (self->m_cancelled) {
        stream->close(1001, QString());
        opened->resolve(std::nullopt);
        co_return;
    }
    // Set before pump() can queue a message, so that receive() has a way to credit each one.
    self->m_consumed = stream->consumed;
    pump(self, *stream);
    opened->resolve(stream);
}

// Holds the connection weakly, so waiting for a message does not keep it alive. The strong
// reference inside the loop is dropped before the next wait.
QCoro::Task<void> RelaySocketConnection::pump(std::weak_ptr<RelaySocketConnection> weak, RelayWebSocketStream stream)
{
    auto messages = stream.messages;
    bool failed = false;
    try {
        while (true) {
            auto next = co_await messages->next();
            auto self = weak.lock();
            if (!self || !next)
                break;
            self->m_inbox->push(
                { next->kind == RelayWebSocketMessage::Kind::text ? SocketMessage::text(std::move(next->data))
                                                                  : SocketMessage::binary(std::move(next->data)),
                    next->wireBytes });
        }
    } catch (...) {
        failed = true;
    }
    auto self = weak.lock();
    if (!self)
        co_return;
    // Set before endInbox(), so a reader woken by the end can ask for the code. After an error the
    // code keeps its earlier value.
    if (!failed)
        self->m_closeCode = stream.closeInfo->recordedCode.value_or(1006);
    if (!self->m_ended)
        self->endInbox(NetworkError::NetworkConnectionLost);
}

QCoro::Task<SocketMessage> RelaySocketConnection::receive()
{
    // Keeps the connection, and with it pump()'s weak reference, valid during the wait.
    const auto self = shared_from_this();
    auto inbox = m_inbox;
    auto next = co_await inbox->next();
    if (!next)
        throw NetworkError(NetworkError::NetworkConnectionLost);
    // Read: the tunnel may take in as much again.
    if (m_consumed)
        m_consumed(next->second);
    co_return std::move(next->first);
}

void RelaySocketConnection::send(SocketMessage message, SocketCompletion done)
{
    // Everything travels as text: a binary message only when it is UTF-8.
    std::optional<QByteArray> text;
    // The bytes "hi" sent as binary go out as text. A lone FF byte leaves `text` empty, and the
    // message fails when its turn comes, so completions keep their order.
    if (message.kind == SocketMessage::Kind::Text || QUtf8StringView(message.data).isValidUtf8())
        text = std::move(message.data);
    m_sends.push_back({ std::move(text), std::move(done) });
    if (!m_sending) {
        m_sending = true;
        drainSends(shared_from_this());
    }
}

QCoro::Task<void> RelaySocketConnection::drainSends(std::shared_ptr<RelaySocketConnection> self)
{
    while (!self->m_sends.empty()) {
        PendingSend next = std::move(self->m_sends.front());
        self->m_sends.pop_front();
        auto complete = [&](std::exception_ptr error) {
            if (next.done)
                next.done(std::move(error));
        };
        if (!next.text) {
            complete(networkError(kDataNotAllowed));
            continue;
        }
        auto opened = self->m_opened;
        // A message sent before resume() fails at once, as there is no opening to wait for.
        if (!opened) {
            complete(networkError(NetworkError::NetworkConnectionLost));
            continue;
        }
        auto stream = co_await opened->wait();
        if (!stream) {
            complete(networkError(NetworkError::NetworkConnectionLost));
            continue;
        }
        std::exception_ptr failure;
        try {
            auto sending = stream->send(*next.text);
            co_await sending;
        } catch (...) {
            failure = networkError(NetworkError::NetworkConnectionLost);
        }
        // A stream that cannot carry a message is over: the connection ends
        // as it does when the stream's messages end (the reader hears of it
        // from the event loop, not inside this send).
        if (failure && !self->m_ended)
            self->endInbox(NetworkError::NetworkConnectionLost);
        complete(failure);
    }
    // Nothing suspends between finding the queue empty and this line, so no message is left
    // behind. A send() made from a completion finds m_sending still true and is picked up by the
    // loop.
    self->m_sending = false;
}

// No ping travels through the tunnel: the answer comes from the connection's own state, before
// this call returns.
void RelaySocketConnection::sendPing(SocketCompletion pong)
{
    if (!pong)
        return;
    if (!m_ended && !m_cancelled)
        pong(nullptr);
    else
        pong(networkError(NetworkError::NetworkConnectionLost));
}

void RelaySocketConnection::cancel(int closeCode, QByteArray reason)
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    const bool wasEnded = std::exchange(m_ended, true);
    m_inbox->finish(networkError(NetworkError::Cancelled));
    // Nothing to close: the stream is already over, or resume() was never called.
    if (wasEnded || !m_opened)
        return;
    // Clamped before narrowing: 70000 becomes 65535, where a bare cast would give 4464.
    const quint16 code = quint16(std::clamp(closeCode, 0, 65535));
    const QString text = QString::fromUtf8(reason);
    // The lambda captures nothing and takes all it needs as parameters. Captures would be
    // destroyed with the temporary lambda while the coroutine still waits.
    [](std::shared_ptr<relay::AsyncResult<Opened>> opened, quint16 code, QString text) -> QCoro::Task<void> {
        auto stream = co_await opened->wait();
        if (stream)
            stream->close(code, text);
    }(m_opened, code, text);
}

} // namespace halvery
