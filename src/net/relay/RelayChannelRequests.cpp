// The operations that users of a relay channel call: one request with its
// response, resetting a request stream, and tunnelled WebSockets.

#include "net/relay/RelayChannel.h"

#include "net/NetworkError.h"

#include <QtCore/QStringConverter>

#include <atomic>

namespace halvery {

using namespace frame;

namespace {

// Text as it is handed on: valid UTF-8 as it came, anything else with
// replacement characters.
QByteArray repairedUtf8(QByteArray bytes)
{
    // Valid text is returned without a conversion. A repair can change the length: a lone 0xFF
    // byte becomes the three bytes EF BF BD, which is why pumpMessages counts wire bytes
    // separately.
    if (QUtf8StringView(bytes).isValidUtf8())
        return bytes;
    return QString::fromUtf8(bytes).toUtf8();
}

} // namespace

QCoro::Task<std::pair<RelayResponseHead, QByteArray>> RelayChannel::request(
    RelayRequestHead head, QByteArray body, std::function<void(quint32)> onStreamOpened, qint64 maximumReplySize)
{
    // Keeps the channel alive across every co_await below; the coroutine itself holds only a raw
    // `this`.
    auto self = shared_from_this();
    {
        auto opening = open();
        co_await opening;
    }
    // The connection may be gone again by the time this coroutine resumes, so both members are
    // checked after the wait. 1006 is the WebSocket code for a connection lost without a close
    // frame.
    if (!m_streams || !m_socket)
        throw RelayChannelError::closed(1006);
    // A local reference keeps this connection's table alive even if m_streams changes while the
    // coroutine is suspended.
    auto streams = m_streams;
    auto stream = streams->openRequest(head.method, head.path, head.headers, body.isEmpty(), sender());
    const auto collector = std::make_shared<ResponseCollector>(maximumReplySize);
    // The collector is attached before the next co_await, so the coroutine does not suspend with a
    // stream that has nowhere to put its reply.
    collector->offerBuffer(takeKeptBody());
    stream->collector = collector;
    if (body.isEmpty())
        streams->finishOutgoing(*stream);
    // The id is reported before the body is sent, so the caller can already reset the stream
    // during a long upload.
    if (onStreamOpened)
        onStreamOpened(stream->id);
    if (!body.isEmpty()) {
        auto sending = streams->sendBody(stream, RelayStream::BodyKind::data, std::move(body), true, sender());
        co_await sending;
    }

    const auto tooLarge = [&] {
        // Resets the stream before the error is thrown, so the server is told to stop sending a
        // reply nobody will take.
        resetStream(stream->id, ChannelResetCode::tooLarge);
        return NetworkError(NetworkError::DataLengthExceedsMaximum);
    };
    // The head and body are taken in as they arrive (ResponseCollector);
    // this reader wakes for the end, a reset, or a frame over the limit.
    auto frames = stream->frames;
    while (true) {
        auto next = co_await frames->next();
        // Tested before `next` is looked at, so going over the limit wins over an end or a reset
        // seen in the same turn.
        if (collector->overLimit())
            throw tooLarge();
        if (!next)
            break;
        if (const auto *reset = next->as<Reset>())
            throw RelayStreamError::reset(reset->code);
        if (const auto *close = next->as<WsClose>())
            throw RelayStreamError::websocketClosed(close->code, close->reason);
    }
    // A stream can end before a response head came; there is then no status to return, and it
    // counts as a lost connection.
    const auto &response = collector->head();
    if (!response)
        throw RelayChannelError::closed(1006);
    QByteArray replyBody = collector->takeBody();
    // Must come before the move below, which empties replyBody. The kept array and the caller's
    // reply then share one buffer until the caller lets go of it.
    keepBody(replyBody);
    co_return std::make_pair(RelayResponseHead { response->status, response->headers }, std::move(replyBody));
}

// Offers the buffer of an earlier large reply for reuse. The slot is emptied in every case, so one
// buffer never goes to two requests. While a reader still shares the data, isDetached() is false
// and nothing is offered, because writing into it would change that reader's reply.
QByteArray RelayChannel::takeKeptBody()
{
    QByteArray kept = std::exchange(m_keptBody, {});
    if (kept.isNull() || !kept.isDetached())
        return {};
    // The reader may have let go on another thread: its reads come first.
    std::atomic_thread_fence(std::memory_order_acquire);
    return kept;
}

// Keeps the larger buffer: a body replaces the kept one only if its capacity is greater, and one
// below four chunks is not kept at all.
void RelayChannel::keepBody(const QByteArray &body)
{
    // Small bodies come from memory the allocator keeps anyway.
    if (body.capacity() < 4 * RelayStreams::kChunk
        || (!m_keptBody.isNull() && m_keptBody.capacity() >= body.capacity()))
        return;
    // This shares the data and copies no bytes.
    m_keptBody = body;
    // Without the cancel, the timer of the previous buffer would release this one too early. The
    // new timer holds the channel weakly, so it does not prolong its life.
    m_keptBodyRelease.cancel();
    m_keptBodyRelease = m_clock.schedule(kKeepBodyMs, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->m_keptBody = QByteArray();
    });
}

// Does nothing for an unknown id, a closed table or a stream that has ended, so a late reset from
// a timed-out call is harmless. The Reset frame goes out before the stream is abandoned locally.
void RelayChannel::resetStream(quint32 id, ChannelResetCode code)
{
    if (!m_streams)
        return;
    auto stream = m_streams->stream(id);
    if (!stream || m_streams->isClosed() || stream->ended)
        return;
    sendFrame(Reset { id, code, std::nullopt });
    m_streams->abandon(*stream, sender());
}

// The messages a tunnelled WebSocket's pump has handed on and its reader
// has not consumed yet. The pump takes no further frames (so the server gets
// no further credit) while they pass kLimit: a reader that falls behind holds
// the server back instead of filling memory.
struct RelayChannel::Backlog
{
    // A soft limit, tested before a frame is taken. At 4,194,303 bytes the pump still takes one
    // more; if that is a 1 MiB message, the backlog reaches 5,242,879. Consuming 1 MiB brings it
    // back to 4,194,303, just under the limit, and wakes the pump.
    static constexpr qint64 kLimit = 4 * 1024 * 1024;
    qint64 bytes = 0;
    std::shared_ptr<relay::AsyncResult<>> waiter;

    void add(qint64 n) { bytes += n; }
    void remove(qint64 n)
    {
        // Clamped at zero: a reader that reports too much must not build up a negative balance
        // that would let later messages past the limit.
        bytes = std::max<qint64>(0, bytes - n);
        if (bytes < kLimit)
            wake();
    }
    void wake()
    {
        // The slot is cleared before resolving, so a waiter installed by a pump that resumes at
        // once is not lost.
        if (auto w = std::exchange(waiter, {}))
            w->resolve({});
    }
};

QCoro::Task<RelayWebSocketStream> RelayChannel::openWebSocket(RelayWSOpenHead head, qint64 maximumMessageSize)
{
    auto self = shared_from_this();
    {
        auto opening = open();
        co_await opening;
    }
    if (!m_streams || !m_socket)
        throw RelayChannelError::closed(1006);
    auto streams = m_streams;
    auto stream = streams->openWebSocket(head.path, head.headers, sender());
    // The first frame decides the outcome. If it is missing or is anything but WsOpened, such as a
    // reset, the caller gets closed(1006) without the details.
    auto first = co_await stream->frames->next();
    if (!first || !first->as<WsOpened>())
        throw RelayChannelError::closed(1006);

    RelayWebSocketStream result;
    result.status = first->as<WsOpened>()->status;
    result.closeInfo = std::make_shared<RelayWebSocketCloseInfo>();
    result.messages = std::make_shared<relay::AsyncQueue<RelayWebSocketMessage>>();
    // Weak references, so that holding the returned stream keeps neither the channel nor its table
    // alive. The table also tells which connection the id belongs to, as ids alone could repeat on
    // a later one.
    const std::weak_ptr<RelayStreams> table = streams;
    const std::weak_ptr<RelayChannel> weak = weak_from_this();
    auto backlog = std::make_shared<Backlog>();
    // Not awaited: the pump starts at once and goes on by itself, living on the shared state in
    // its own Pump argument. Messages that arrive before the caller reads wait in the queue.
    pumpMessages(Pump { weak, table, stream, result.messages, result.closeInfo, backlog, maximumMessageSize });
    const quint32 id = stream->id;
    result.send = [weak, table, id](QByteArray utf8) -> QCoro::Task<void> {
        auto channel = weak.lock();
        if (!channel)
            throw RelayChannelError::closed(1006);
        auto sending = channel->sendWebSocketText(table, id, std::move(utf8));
        co_await sending;
    };
    // Posted to the application's event loop, so it returns before the close has been carried out
    // and reports no failure.
    result.close = [weak, table, id](quint16 code, QString reason) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, table, id, code, reason] {
                if (auto channel = weak.lock())
                    channel->closeWebSocket(table, id, code, reason);
            },
            Qt::QueuedConnection);
    };
    // The reader has to give back the size that came with each message, not the length of its
    // text. If it does not, the backlog stays full and the pump stops taking frames.
    result.consumed = [backlog](qint64 bytes) { backlog->remove(bytes); };
    co_return result;
}

// Turns the frames of one stream into whole messages until a close, a reset, the end or a refusal.
// Each way out finishes the queue once, with an exception only if something was thrown. The
// lambdas may refer to `pump` because it lives in the coroutine's frame.
QCoro::Task<void> RelayChannel::pumpMessages(Pump pump)
{
    static const QString kTooBig = QStringLiteral("message too big");
    const quint32 id = pump.stream->id;
    QByteArray buffer;
    qint64 wireBytes = 0;
    auto frames = pump.stream->frames;
    // Frames taken from the stream are credited to the server.
    const auto taken = [&pump, id](qint64 bytes, bool fin) {
        if (auto channel = pump.channel.lock())
            channel->creditConsumed(pump.table, id, bytes, fin);
    };
    // A message over the limit: closed as a direct WebSocket closes it.
    const auto refuse = [&pump, id] {
        pump.closeInfo->recordedCode = 1009;
        pump.closeInfo->recordedReason = kTooBig;
        if (auto channel = pump.channel.lock())
            channel->closeWebSocket(pump.table, id, 1009, kTooBig);
    };
    try {
        while (true) {
            // Once the stream has ended there is no server to hold back, so the frames still
            // queued are drained without waiting.
            if (pump.backlog->bytes >= Backlog::kLimit && !pump.stream->ended) {
                auto waiter = relay::AsyncResult<>::make();
                pump.backlog->waiter = waiter;
                // The end of the stream must wake the pump too; otherwise, with a reader that
                // consumes nothing, it would wait forever and never finish the queue. After
                // waking, `continue` tests the limit again.
                pump.stream->onEnd = [waiter] { waiter->resolve({}); };
                co_await waiter->wait();
                continue;
            }
            auto next = co_await frames->next();
            if (!next)
                break;
            if (const auto *t = next->as<WsText>()) {
                // Credit is given when a frame is taken, not when the reader consumes it, so the
                // wait on the backlog is what slows the server. It comes before the size check, so
                // a refused frame is credited as well.
                taken(t->body.size(), t->fin);
                // Tested before appending, so the buffer never grows past the limit. With a limit
                // of 10, fragments of 6 and 4 bytes pass, while 6 and 5 make 11 and are refused.
                if (buffer.size() + t->body.size() > pump.maximumMessageSize) {
                    refuse();
                    break;
                }
                if (buffer.isEmpty())
                    buffer = t->body;
                else
                    buffer += t->body;
                wireBytes += t->body.size();
                if (t->fin) {
                    // The size as received, before any UTF-8 repair. The same number goes into the
                    // backlog and the message, so add and remove balance.
                    const qint64 size = std::exchange(wireBytes, 0);
                    pump.backlog->add(size);
                    pump.messages->push({ RelayWebSocketMessage::Kind::text, repairedUtf8(std::move(buffer)), size });
                    buffer = QByteArray();
                }
            } else if (const auto *b = next->as<WsBinary>()) {
                taken(b->body.size(), true);
                if (b->body.size() > pump.maximumMessageSize) {
                    refuse();
                    break;
                }
                pump.backlog->add(b->body.size());
                pump.messages->push({ RelayWebSocketMessage::Kind::binary, b->body, b->body.size() });
            } else if (const auto *c = next->as<WsClose>()) {
                pump.closeInfo->recordedCode = c->code;
                pump.closeInfo->recordedReason = c->reason;
                break;
            } else if (next->as<Reset>()) {
                // A reset leaves closeInfo as it is and ends the queue without an error.
                break;
            }
        }
    } catch (...) {
        pump.messages->finish(std::current_exception());
        co_return;
    }
    pump.messages->finish();
}

QCoro::Task<void> RelayChannel::sendWebSocketText(std::weak_ptr<RelayStreams> table, quint32 streamID, QByteArray utf8)
{
    auto self = shared_from_this();
    auto streams = table.lock();
    // A stream of an earlier connection never reaches one of a later one.
    if (!streams || streams != m_streams)
        throw RelayChannelError::closed(1006);
    auto stream = streams->stream(streamID);
    if (!stream)
        throw RelayChannelError::closed(1006);
    auto sending = streams->sendBody(stream, RelayStream::BodyKind::wsText, std::move(utf8), true, sender());
    co_await sending;
}

// Unlike sending, closing a stream that is gone or belongs to another connection is no error and
// returns quietly. WsClose is sent before the stream is abandoned, and only while the table is
// open.
void RelayChannel::closeWebSocket(std::weak_ptr<RelayStreams> table, quint32 streamID, quint16 code, QString reason)
{
    auto streams = table.lock();
    if (!streams || streams != m_streams)
        return;
    auto stream = streams->stream(streamID);
    if (!stream)
        return;
    if (!streams->isClosed())
        sendFrame(WsClose { streamID, code, reason });
    // Nothing more is read from it: what it holds is credited now.
    streams->abandon(*stream, sender());
}

// Credit for a stream of an earlier connection is dropped; applied by id alone, it could reach an
// unrelated stream of the current one.
void RelayChannel::creditConsumed(std::weak_ptr<RelayStreams> table, quint32 streamID, qint64 bytes, bool endOfMessage)
{
    auto streams = table.lock();
    if (!streams || streams != m_streams)
        return;
    if (auto stream = streams->stream(streamID))
        streams->consumed(*stream, bytes, endOfMessage, sender());
}

} // namespace halvery
