/*
 * Turns the live socket's frames into messages and outgoing messages into frames, without letting
 * a large one change the order. Each direction has a queue of shared slots: a slot is pushed in
 * order, filled when its decoding or encoding finishes, and released only from the front. Small
 * items skip the queue while it is empty. Worker callbacks check m_alive before they touch the
 * client, then flush.
 */
#include "net/socket/SocketClient.h"

#include "net/NetLog.h"
#include "net/OffThread.h"
#include "wire/messages/DecodeMessage.h"

namespace halvery {

SocketClient::SocketClient(const QUrl &serverUrl, std::shared_ptr<SocketDialer> dialer, qint64 pingIntervalMs,
    Hooks hooks, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_live(LiveSocket::webSocketURL(serverUrl), std::move(dialer), pingIntervalMs, std::move(hooks), clock)
{
    m_live.setFrameHandler([this](const SocketMessage &frame) { onFrame(frame); });
}

// Pending callbacks share ownership of the flag, so they can still read it after this object is
// gone. The frame handler is cleared because it captures `this`.
SocketClient::~SocketClient()
{
    *m_alive = false;
    m_live.setFrameHandler({});
    m_messages.finish();
}

void SocketClient::onFrame(const SocketMessage &frame)
{
    // For decoded text the hint can be low: 100,000 characters of two UTF-8 bytes each count as
    // 100,000, under the limit of 131,072, and are decoded here.
    const bool large = frame.sizeHint() >= kOffThreadDecodeBytes;
    if (!large && m_decoding.empty()) {
        if (std::optional<ServerToApp> message = decodeMessage(frame.utf8()))
            m_messages.yield(std::move(*message));
        return;
    }
    auto decoding = std::make_shared<Decoding>();
    m_decoding.push_back(decoding);
    if (!large) {
        // Small, but behind a large one: decoded now, handed on in order.
        decoding->message = decodeMessage(frame.utf8());
        decoding->done = true;
        flushDecoded();
        return;
    }
    // A large frame's UTF-8 is made on the worker too.
    runOffThread<std::optional<ServerToApp>>([frame] { return decodeMessage(frame.utf8()); },
        [this, alive = m_alive, decoding](std::optional<std::optional<ServerToApp>> message, std::exception_ptr) {
            if (!*alive)
                return;
            if (message)
                decoding->message = std::move(*message);
            // Set even when no message came out; otherwise this slot would hold back all later
            // ones.
            decoding->done = true;
            flushDecoded();
        });
}

void SocketClient::flushDecoded()
{
    // With a large A and then a small B, B is done first but waits; A's completion hands on both.
    while (!m_decoding.empty() && m_decoding.front()->done) {
        std::shared_ptr<Decoding> front = std::move(m_decoding.front());
        m_decoding.pop_front();
        if (front->message)
            m_messages.yield(std::move(*front->message));
    }
}

bool SocketClient::send(const AppToServer &message)
{
    const quint64 online = m_live.onlineSerial();
    if (online == 0) {
        qCInfo(lcNet, "Dropped a message while offline");
        return false;
    }
    std::optional<QByteArray> bytes;
    try {
        bytes = wire::encodeJsonBelow(message, kOffThreadEncodeChars, LiveSocket::kFrontRoom);
    } catch (const std::exception &) {
        qCCritical(lcNet, "Could not encode an outgoing message");
        return false;
    }
    if (bytes && m_encoding.empty())
        return m_live.sendText(std::move(*bytes));
    auto encoding = std::make_shared<Encoding>();
    encoding->onlineSerial = online;
    m_encoding.push_back(encoding);
    if (bytes) {
        // Small, but behind a large one: goes out right after it.
        encoding->text = std::move(*bytes);
        encoding->done = true;
        flushEncoded();
        return true;
    }
    runOffThread<QByteArray>([message] { return wire::encodeJson(message, LiveSocket::kFrontRoom); },
        [this, alive = m_alive, encoding](std::optional<QByteArray> text, std::exception_ptr) {
            if (!*alive)
                return;
            if (text)
                encoding->text = std::move(*text);
            else
                qCCritical(lcNet, "Could not encode an outgoing message");
            encoding->done = true;
            flushEncoded();
        });
    // Returned before the worker finishes: a later encoding failure or lost connection shows only
    // in the log.
    return true;
}

void SocketClient::flushEncoded()
{
    while (!m_encoding.empty() && m_encoding.front()->done) {
        std::shared_ptr<Encoding> front = std::move(m_encoding.front());
        m_encoding.pop_front();
        if (front->text.isEmpty())
            continue;
        // A message sent on connection 3 is dropped once the serial is 4, or 0 while offline; a
        // stored serial is never 0, because send() returns early then.
        if (front->onlineSerial != m_live.onlineSerial()) {
            // Its connection ended while it waited: it goes the way of the
            // bytes that connection still held, never onto the next one.
            qCInfo(lcNet, "Dropped a message whose connection ended");
            continue;
        }
        (void)m_live.sendText(std::move(front->text));
    }
}

} // namespace halvery
