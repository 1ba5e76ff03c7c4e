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

SocketClient::~SocketClient()
{
    *m_alive = false;
    m_live.setFrameHandler({});
    m_messages.finish();
}

void SocketClient::onFrame(const SocketMessage &frame)
{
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
            decoding->done = true;
            flushDecoded();
        });
}

void SocketClient::flushDecoded()
{
    while (!m_decoding.empty() && m_decoding.front()->done) {
        std::shared_ptr<Decoding> front = std::move(m_decoding.front());
        m_decoding.pop_front();
        if (front->message)
            m_messages.yield(std::move(*front->message));
    }
}

bool SocketClient::send(const AppToServer &message)
{
    if (!m_live.isOnline()) {
        qCInfo(lcNet, "Dropped a message while offline");
        return false;
    }
    QByteArray bytes;
    try {
        bytes = wire::encodeJson(message, LiveSocket::kFrontRoom);
    } catch (const std::exception &) {
        qCCritical(lcNet, "Could not encode an outgoing message");
        return false;
    }
    return m_live.sendText(std::move(bytes));
}

} // namespace halvery
