#include "net/socket/SocketClient.h"

#include "net/NetLog.h"
#include "wire/messages/DecodeMessage.h"

namespace halvery {

SocketClient::SocketClient(const QUrl &serverUrl, std::shared_ptr<SocketDialer> dialer, qint64 pingIntervalMs,
    Hooks hooks, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_live(LiveSocket::webSocketURL(serverUrl), std::move(dialer), pingIntervalMs, std::move(hooks), clock)
{
    m_live.setFrameHandler([this](const QByteArray &frame) {
        if (std::optional<ServerToApp> message = decodeMessage(frame))
            m_messages.yield(std::move(*message));
    });
}

SocketClient::~SocketClient()
{
    m_live.setFrameHandler({});
    m_messages.finish();
}

bool SocketClient::send(const AppToServer &message)
{
    if (!m_live.isOnline()) {
        qCInfo(lcNet, "Dropped a message while offline");
        return false;
    }
    QByteArray bytes;
    try {
        bytes = wire::encodeJson(message);
    } catch (const std::exception &) {
        qCCritical(lcNet, "Could not encode an outgoing message");
        return false;
    }
    return m_live.sendText(bytes);
}

} // namespace halvery
