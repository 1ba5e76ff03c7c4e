#pragma once

// The connection loop of the live socket: holds at most one WebSocket to the
// server's /ws, proves it alive with pings, reports its state and reconnects
// with backoff (1, 2, 4, 8, then 15 s; after a connection that stayed online
// 10 s, 1 s again, unless it ended over a refused frame). A device-token
// change ends a reconnect wait at once. Frames
// are handed on as bytes; SocketClient turns them into messages.
//
// Every wait goes through the Clock, so tests run in virtual time. Lives on
// one thread; stop() and the destructor cancel the running loop (a
// generation counter fences the loop's late wake-ups).

#include "net/AsyncStream.h"
#include "net/Clock.h"
#include "net/ConnectionState.h"
#include "net/socket/SocketConnection.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class SecretStore;
template <typename T> class Completion;

class LiveSocket : public QObject
{
    Q_OBJECT
public:
    // Reads the device token for a URL at every attempt.
    using TokenReader = std::function<QCoro::Task<std::optional<QString>>(QUrl)>;
    // Told false when the server refused the device, true when a connection
    // came online.
    using AuthorizationHook = std::function<void(QUrl, bool)>;
    // Asked before every attempt whether the token may go to this URL.
    using TokenGate = std::function<QCoro::Task<bool>(QUrl, bool fresh)>;

    struct Hooks
    {
        TokenReader token;
        AuthorizationHook onAuthorization;
        TokenGate allowsToken;
    };
    // Token from the device-token store over `secrets` (empty counts as
    // none), authorization reported through DeviceTokenEvents, and the
    // local server's identity gate (other servers are allowed at once).
    static Hooks defaultHooks(SecretStore &secrets);

    static constexpr qint64 kMaximumMessageSize = 16 * 1024 * 1024;
    static constexpr qint64 kHandshakeTimeoutMs = 60'000;
    static constexpr qint64 kPongTimeoutMs = 10'000;
    static constexpr qint64 kDefaultPingIntervalMs = 20'000;
    // How long a connection stays online before its end starts the backoff again.
    static constexpr qint64 kStableOnlineMs = 10'000;

    // `url` is used as given (already the WebSocket URL).
    LiveSocket(QUrl url, std::shared_ptr<SocketDialer> dialer, qint64 pingIntervalMs, Hooks hooks, Clock &clock,
        QObject *parent = nullptr);
    ~LiveSocket() override;

    [[nodiscard]] const QUrl &url() const { return m_url; }
    [[nodiscard]] AsyncStream<ConnectionState> &connection() { return m_connection; }
    // Called with every inbound text or binary message, on this thread.
    void setFrameHandler(std::function<void(const SocketMessage &)> handler) { m_frameHandler = std::move(handler); }

    void start();
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] bool isOnline() const { return m_online != nullptr; }
    // Tells one online connection from the next: a new number each time a
    // connection comes online, 0 while none is.
    [[nodiscard]] quint64 onlineSerial() const { return m_online ? m_onlineSerial : 0; }
    // Sends one text frame when a connection is online; false otherwise
    // (never queued). Send failures later are logged. A sender that leaves
    // kFrontRoom free in front of `utf8` and hands over its only reference
    // spares the frame a copy of the text.
    bool sendText(QByteArray utf8);
    static constexpr qsizetype kFrontRoom = 16;
    // Ends the current reconnect wait, or the next one if none runs.
    void wakeUp();

    // The WebSocket URL of a server URL: http -> ws, https -> wss, trailing
    // slashes dropped, "/ws" appended unless the path ends with it.
    [[nodiscard]] static QUrl webSocketURL(const QUrl &serverUrl);
    // A close over a frame one side refused: protocol error, unsupported or
    // invalid data, message too big.
    [[nodiscard]] static bool isRefusedFrameClose(int closeCode);
    // Seconds to wait before attempt `attempt` (0-based): 1, 2, 4, 8, 15.
    [[nodiscard]] static qint64 backoffDelayMs(int attempt);
    // "X-Quorvane-App-Version": "<version> (<build>)" from the application's
    // version and its "buildVersion" property; nullopt when either is empty.
    [[nodiscard]] static std::optional<QByteArray> appVersionHeader();
    [[nodiscard]] static QString connectionEndedMessage(
        const std::exception_ptr &error, const QUrl &url, std::optional<qint64> lastPongMs);
    // One ping: the round trip in ms, or throws the pong's error, or
    // NetworkError(TimedOut) after `pongTimeoutMs`.
    static QCoro::Task<qint64> ping(Clock &clock, std::function<void(SocketCompletion)> sendPing, qint64 pongTimeoutMs);

private:
    struct Link;
    struct Ended
    {
        std::exception_ptr error;
    };
    QCoro::Task<void> run(quint64 generation);
    QCoro::Task<Ended> serve(std::shared_ptr<Link> link, quint64 generation);
    QCoro::Task<void> receiveLoop(std::shared_ptr<Link> link, quint64 generation);
    QCoro::Task<void> pingLoop(std::shared_ptr<Link> link, qint64 intervalMs, Clock &clock);
    QCoro::Task<void> pause(qint64 delayMs);
    [[nodiscard]] bool isCurrent(quint64 generation) const { return m_running && m_generation == generation; }
    void cancelLoop();

    QUrl m_url;
    std::shared_ptr<SocketDialer> m_dialer;
    qint64 m_pingIntervalMs;
    Hooks m_hooks;
    Clock &m_clock;
    AsyncStream<ConnectionState> m_connection;
    std::function<void(const SocketMessage &)> m_frameHandler;

    bool m_running = false;
    quint64 m_generation = 0;
    std::shared_ptr<Link> m_current; // the connection being opened or served
    std::shared_ptr<Link> m_online; // set from a connection's first frame to its end
    quint64 m_onlineSerial = 0;
    std::shared_ptr<Completion<bool>> m_wakeWaiter;
    bool m_isWakePending = false;
};

} // namespace halvery
