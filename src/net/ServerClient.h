#pragma once

// The JSON-over-HTTP client of one session server. Every call of the
// server's API goes through request() (URL from path parts, sorted and
// percent-encoded query, JSON headers, bearer token) and perform() (send on a
// transport, check the status, turn failures into ServerError).
//
// Create clients with create() (a running call keeps its client alive). All
// calls run on the owner's thread; several may be in flight at once and
// finish in any order.

#include "net/HTTPTransport.h"
#include "net/ServerError.h"

#include <QtCore/QObject>

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class Clock;
class SecretStore;

class ServerClient : public std::enable_shared_from_this<ServerClient>
{
public:
    enum class Method { Get, Post, Put, Delete };

    // The bearer token to send to a base URL, or nullopt; asked afresh for
    // every request.
    using TokenReader = std::function<QCoro::Task<std::optional<QString>>(QUrl)>;
    // Told, with the base URL, that the server answered 401.
    using UnauthorizedHook = std::function<void(QUrl)>;
    // Asked before every request whether requests (and so the token) may go
    // to this base URL at all.
    using TokenGate = std::function<QCoro::Task<bool>(QUrl)>;

    struct Hooks
    {
        TokenReader token;
        UnauthorizedHook onUnauthorized;
        TokenGate allowsToken;
    };

    // The default hooks: the token from the device-token store over
    // `secrets` (an empty token counts as none), 401s reported through
    // DeviceTokenEvents, and a gate that allows every server.
    static Hooks defaultHooks(SecretStore &secrets);

    static std::shared_ptr<ServerClient> create(QUrl baseUrl, std::shared_ptr<HTTPTransport> transport,
        std::shared_ptr<HTTPTransport> compactTransport, Hooks hooks);
    // A direct client: DirectHTTPTransports with the two time limits.
    static std::shared_ptr<ServerClient> createDirect(
        QUrl baseUrl, qint64 requestTimeoutMs, qint64 compactTimeoutMs, Hooks hooks, Clock &clock);
    ~ServerClient();

    static constexpr qint64 kRequestTimeoutMs = 15'000;
    static constexpr qint64 kCompactTimeoutMs = 300'000;

    [[nodiscard]] const QUrl &baseUrl() const { return m_baseUrl; }
    [[nodiscard]] HTTPTransport &transport() const { return *m_transport; }
    [[nodiscard]] HTTPTransport &compactTransport() const { return *m_compactTransport; }

    // Builds a request: each path part becomes one percent-encoded path
    // component under the base URL; query keys in ascending order, values
    // percent-encoded except unreserved characters; "Accept" JSON; the bearer
    // token when there is one; a body gets "Content-Type" JSON. Throws
    // NetworkError(BadURL) when no URL can be formed.
    QCoro::Task<HTTPRequest> request(Method method, QStringList path, QMap<QString, QString> query = {},
        std::optional<QByteArray> body = std::nullopt);
    // Sends the request (on `transport`, default: the ordinary one) and
    // returns the body of a 2xx reply. Throws ServerError for another status
    // or an unreachable server, CancelledError when cancelled,
    // NetworkError(CannotConnectToHost) when the gate refuses, and any other
    // error of the transport unchanged.
    QCoro::Task<QByteArray> perform(HTTPRequest request, HTTPTransport *transport = nullptr);
    // As perform(), but returns a reply of any status that `accept` takes
    // (used for 304).
    QCoro::Task<HTTPReply> performAccepting(
        HTTPRequest request, std::function<bool(int)> accept, HTTPTransport *transport = nullptr);

    // The error for a failed reply: the body's "error" text, or the standard
    // phrase of the status.
    [[nodiscard]] static ServerError failure(const QByteArray &body, int status);
    // Percent-encodes a query value: everything but A-Z a-z 0-9 - . _ ~.
    [[nodiscard]] static QByteArray encodeQueryValue(const QString &value);
    [[nodiscard]] static QByteArray methodName(Method method);

private:
    struct Passkey
    {
    };

public:
    ServerClient(Passkey, QUrl baseUrl, std::shared_ptr<HTTPTransport> transport,
        std::shared_ptr<HTTPTransport> compactTransport, Hooks hooks);

private:
    QUrl m_baseUrl;
    std::shared_ptr<HTTPTransport> m_transport;
    std::shared_ptr<HTTPTransport> m_compactTransport;
    Hooks m_hooks;
};

// Failed requests of every client, for diagnostics (method, URL path without
// the query, status). One instance, on the GUI thread.
class RequestFailures : public QObject
{
    Q_OBJECT
public:
    static RequestFailures &instance();
    void capture(const QString &method, const QString &path, int status) { Q_EMIT failed(method, path, status); }

Q_SIGNALS:
    void failed(const QString &method, const QString &path, int status);

private:
    RequestFailures() = default;
};

} // namespace halvery
