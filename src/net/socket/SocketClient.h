#pragma once

// The live link to one server as a message source: a LiveSocket whose frames
// are decoded into ServerToApp messages and whose sends are AppToServer
// messages encoded as text frames.
//
// A large frame (a page of earlier chat rows runs to megabytes) is decoded
// on a worker thread, so the thread that owns the client is not stalled;
// messages still come out in the order their frames arrived. Likewise a
// message carrying megabytes (a draft's or a prompt's images) is encoded on a
// worker; the messages sent after it wait for it, so they go out in the order
// they were sent, and all that wait are dropped when the connection they were
// sent on ends first.

#include "net/socket/LiveSocket.h"
#include "net/socket/MessageSource.h"
#include "wire/messages/AppToServer.h"
#include "wire/messages/ServerToApp.h"

#include <deque>
#include <memory>

namespace halvery {

class SocketClient final : public QObject, public MessageSource
{
    Q_OBJECT
public:
    using Hooks = LiveSocket::Hooks;

    // `serverUrl` is the server's HTTP URL; the socket goes to its /ws.
    SocketClient(const QUrl &serverUrl, std::shared_ptr<SocketDialer> dialer,
        qint64 pingIntervalMs = LiveSocket::kDefaultPingIntervalMs, Hooks hooks = {}, Clock &clock = Clock::system(),
        QObject *parent = nullptr);
    ~SocketClient() override;

    AsyncStream<ServerToApp> &messages() override { return m_messages; }
    AsyncStream<ConnectionState> &connection() override { return m_live.connection(); }
    // True when the message went out on an online connection (or waits for
    // a message still being encoded before it); false when it was dropped
    // (not online, or it could not be encoded). Never queued for a later
    // connection.
    bool send(const AppToServer &message) override;
    void start() override { m_live.start(); }
    void stop() override { m_live.stop(); }

    [[nodiscard]] const QUrl &url() const { return m_live.url(); }
    [[nodiscard]] LiveSocket &live() { return m_live; }

    [[nodiscard]] static QUrl webSocketURL(const QUrl &serverUrl) { return LiveSocket::webSocketURL(serverUrl); }

    // Frames from this size on are decoded off the owner's thread.
    static constexpr qsizetype kOffThreadDecodeBytes = 128 * 1024;
    // Messages whose long strings come to this many UTF-16 units are
    // encoded off the owner's thread.
    static constexpr qsizetype kOffThreadEncodeChars = 128 * 1024;

private:
    struct Decoding
    {
        bool done = false;
        std::optional<ServerToApp> message;
    };
    struct Encoding
    {
        bool done = false;
        // Empty when encoding failed.
        QByteArray text;
        // The connection it was sent on.
        quint64 onlineSerial = 0;
    };
    void onFrame(const SocketMessage &frame);
    // Hands on the decoded messages at the front, in arrival order.
    void flushDecoded();
    // Sends the encoded messages at the front, in the order they were sent.
    void flushEncoded();

    AsyncStream<ServerToApp> m_messages;
    LiveSocket m_live;
    // Frames being decoded (or decoded and waiting for an earlier one).
    std::deque<std::shared_ptr<Decoding>> m_decoding;
    // Messages being encoded (or encoded and waiting for an earlier one).
    std::deque<std::shared_ptr<Encoding>> m_encoding;
    // Cleared when the client goes: late results are dropped.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace halvery
