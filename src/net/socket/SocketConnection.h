#pragma once

// One WebSocket connection, opened by a `SocketDialer`. The live socket
// client drives it; implementations: `DirectSocketConnection` (TcpWebSocket)
// and `RelaySocketConnection` (a stream of an encrypted relay channel).
//
// Everything runs on the thread that owns the connection (the GUI thread).

#include "net/http/HTTPMessage.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace halvery {

struct SocketMessage
{
    enum class Kind { Text, Binary };
    Kind kind = Kind::Text;
    QByteArray data; // a text message as its UTF-8 bytes, unless it is held as `decodedText`
    // A text message the socket library has already turned into UTF-16. Its
    // UTF-8 bytes are made where they are read (utf8()), which for a large
    // message is a worker thread: converting megabytes stalls the thread.
    QString decodedText;

    static SocketMessage text(QByteArray utf8) { return { Kind::Text, std::move(utf8), {} }; }
    static SocketMessage text(QString text) { return { Kind::Text, {}, std::move(text) }; }
    // A literal is UTF-8 text.
    static SocketMessage text(const char *utf8) { return text(QByteArray(utf8)); }
    static SocketMessage binary(QByteArray bytes) { return { Kind::Binary, std::move(bytes), {} }; }

    // The message's bytes; a text message's UTF-8.
    [[nodiscard]] QByteArray utf8() const { return decodedText.isNull() ? data : decodedText.toUtf8(); }
    // At most its size in bytes: a decoded text counts UTF-16 units, no more
    // than its UTF-8 bytes.
    [[nodiscard]] qsizetype sizeHint() const { return decodedText.isNull() ? data.size() : decodedText.size(); }
    bool operator==(const SocketMessage &other) const { return kind == other.kind && utf8() == other.utf8(); }
};

// WebSocket close codes the client uses or reads.
namespace CloseCode {
inline constexpr int Invalid = 0;
inline constexpr int NormalClosure = 1000;
inline constexpr int GoingAway = 1001;
inline constexpr int ProtocolError = 1002;
inline constexpr int UnsupportedData = 1003;
inline constexpr int InvalidPayload = 1007;
inline constexpr int MessageTooBig = 1009;
inline constexpr int NotPaired = 4401; // the server refused this device's token
} // namespace CloseCode

// Called once with null on success, or with the error.
using SocketCompletion = std::function<void(std::exception_ptr)>;

class SocketConnection
{
public:
    virtual ~SocketConnection() = default;

    // Largest message accepted (the client sets 16 MiB before resume()).
    [[nodiscard]] virtual qint64 maximumMessageSize() const = 0;
    virtual void setMaximumMessageSize(qint64 bytes) = 0;
    // The HTTP response of the opening handshake, if one came; carries the
    // status of a refused handshake (401 for a device that is not paired).
    [[nodiscard]] virtual std::optional<HTTPResponse> response() const = 0;
    // The close code with which the peer closed the connection, or
    // CloseCode::Invalid.
    [[nodiscard]] virtual int closeCode() const = 0;

    // Starts opening the connection; never blocks.
    virtual void resume() = 0;
    // The next message. Throws once the connection fails, is closed or is
    // cancelled (a pending call included).
    virtual QCoro::Task<SocketMessage> receive() = 0;
    // Sends one message; `done` is called once.
    virtual void send(SocketMessage message, SocketCompletion done) = 0;
    // Sends a ping; `pong` is called with null when the pong arrives, or with
    // an error. After cancel() a pending handler is still called (with an
    // error), possibly later.
    virtual void sendPing(SocketCompletion pong) = 0;
    // Closes with a close code and an optional reason. Later calls do nothing.
    virtual void cancel(int closeCode, QByteArray reason = {}) = 0;
};

class SocketDialer
{
public:
    virtual ~SocketDialer() = default;

    // A new connection for the opening request (URL and header fields, e.g.
    // "Authorization"), not yet resumed.
    [[nodiscard]] virtual std::shared_ptr<SocketConnection> connection(const HTTPRequest &request) = 0;
    // Releases the dialer's resources; called once when its client goes.
    virtual void invalidate() = 0;
};

} // namespace halvery
