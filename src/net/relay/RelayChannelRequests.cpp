// The operations that users of a relay channel call: one request with its
// response, resetting a request stream, and tunnelled WebSockets.

#include "net/relay/RelayChannel.h"

#include <QtCore/QStringDecoder>

namespace halvery {

using namespace frame;

QCoro::Task<std::pair<RelayResponseHead, QByteArray>> RelayChannel::request(RelayRequestHead head, QByteArray body,
                                                                              std::function<void(quint32)> onStreamOpened)
{
    auto self = shared_from_this();
    {
        auto opening = open();
        co_await opening;
    }
    if (!m_streams || !m_socket)
        throw RelayChannelError::closed(1006);
    auto streams = m_streams;
    auto stream = streams->openRequest(head.method, head.path, head.headers, body.isEmpty(), sender());
    if (body.isEmpty())
        streams->finishOutgoing(*stream);
    if (onStreamOpened)
        onStreamOpened(stream->id);
    if (!body.isEmpty()) {
        auto sending = streams->sendBody(stream, RelayStream::BodyKind::data, std::move(body), true, sender());
        co_await sending;
    }

    std::optional<RelayResponseHead> response;
    QByteArray collected;
    auto frames = stream->frames;
    while (true) {
        auto next = co_await frames->next();
        if (!next)
            break;
        if (const auto *r = next->as<Response>()) {
            response = RelayResponseHead{r->status, r->headers};
        } else if (const auto *d = next->as<Data>()) {
            collected += d->body;
        } else if (const auto *reset = next->as<Reset>()) {
            throw RelayStreamError::reset(reset->code);
        } else if (const auto *close = next->as<WsClose>()) {
            throw RelayStreamError::websocketClosed(close->code, close->reason);
        }
    }
    if (!response)
        throw RelayChannelError::closed(1006);
    co_return std::make_pair(*response, collected);
}

void RelayChannel::resetStream(quint32 id, ChannelResetCode code)
{
    if (!m_streams)
        return;
    auto stream = m_streams->stream(id);
    if (!stream || m_streams->isClosed() || stream->ended)
        return;
    sendFrame(Reset{id, code, std::nullopt});
    stream->end();
}

QCoro::Task<RelayWebSocketStream> RelayChannel::openWebSocket(RelayWSOpenHead head)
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
    auto first = co_await stream->frames->next();
    if (!first || !first->as<WsOpened>())
        throw RelayChannelError::closed(1006);

    RelayWebSocketStream result;
    result.status = first->as<WsOpened>()->status;
    result.closeInfo = std::make_shared<RelayWebSocketCloseInfo>();
    result.messages = std::make_shared<relay::AsyncQueue<RelayWebSocketMessage>>();
    pumpMessages(stream, result.messages, result.closeInfo);
    const std::weak_ptr<RelayStreams> table = streams;
    const std::weak_ptr<RelayChannel> weak = weak_from_this();
    const quint32 id = stream->id;
    result.send = [weak, table, id](QString text) -> QCoro::Task<void> {
        auto channel = weak.lock();
        if (!channel)
            throw RelayChannelError::closed(1006);
        auto sending = channel->sendWebSocketText(table, id, std::move(text));
        co_await sending;
    };
    result.close = [weak, table, id](quint16 code, QString reason) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, table, id, code, reason] {
                if (auto channel = weak.lock())
                    channel->closeWebSocket(table, id, code, reason);
            },
            Qt::QueuedConnection);
    };
    co_return result;
}

QCoro::Task<void> RelayChannel::pumpMessages(std::shared_ptr<RelayStream> stream,
                                             std::shared_ptr<relay::AsyncQueue<RelayWebSocketMessage>> messages,
                                             std::shared_ptr<RelayWebSocketCloseInfo> closeInfo)
{
    QByteArray buffer;
    auto frames = stream->frames;
    try {
        while (true) {
            auto next = co_await frames->next();
            if (!next)
                break;
            if (const auto *t = next->as<WsText>()) {
                buffer += t->body;
                if (t->fin) {
                    messages->push({RelayWebSocketMessage::Kind::text, QString::fromUtf8(buffer), {}});
                    buffer.clear();
                }
            } else if (const auto *b = next->as<WsBinary>()) {
                messages->push({RelayWebSocketMessage::Kind::binary, {}, b->body});
            } else if (const auto *c = next->as<WsClose>()) {
                closeInfo->recordedCode = c->code;
                closeInfo->recordedReason = c->reason;
                break;
            } else if (next->as<Reset>()) {
                break;
            }
        }
    } catch (...) {
        messages->finish(std::current_exception());
        co_return;
    }
    messages->finish();
}

QCoro::Task<void> RelayChannel::sendWebSocketText(std::weak_ptr<RelayStreams> table, quint32 streamID, QString text)
{
    auto self = shared_from_this();
    auto streams = table.lock();
    // A stream of an earlier connection never reaches one of a later one.
    if (!streams || streams != m_streams)
        throw RelayChannelError::closed(1006);
    auto stream = streams->stream(streamID);
    if (!stream)
        throw RelayChannelError::closed(1006);
    auto sending = streams->sendBody(stream, RelayStream::BodyKind::wsText, text.toUtf8(), true, sender());
    co_await sending;
}

void RelayChannel::closeWebSocket(std::weak_ptr<RelayStreams> table, quint32 streamID, quint16 code, QString reason)
{
    auto streams = table.lock();
    if (!streams || streams != m_streams)
        return;
    auto stream = streams->stream(streamID);
    if (!stream)
        return;
    if (!streams->isClosed())
        sendFrame(WsClose{streamID, code, reason});
    stream->end();
}

} // namespace halvery
