/*
 * Builds, sends and checks the HTTP requests of one server's API. request() turns path parts,
 * query and body into a URL with headers and token; performAccepting() passes the gate, sends on a
 * transport and sorts the outcome into a reply or an exception; perform() keeps only the body. The
 * reply helpers then parse JSON and separate a body that is no JSON from JSON of the wrong shape.
 * The coroutines share the base URL, transports and hooks, and hold a shared pointer to the client
 * while they are suspended.
 */
#include "net/api/ServerClient.h"

#include "net/Cancellation.h"
#include "net/DeviceToken.h"
#include "net/NetLog.h"
#include "net/NetworkError.h"
#include "net/http/DirectHTTPTransport.h"
#include "net/local/EmbeddedServerIdentity.h"
#include "net/text/HiddenMarks.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <limits>

namespace halvery {

ServerClient::Hooks ServerClient::defaultHooks(SecretStore &secrets)
{
    Hooks hooks;
    // The lambda owns its token store, so the hook works after this function has returned.
    hooks.token = [store = KeychainTokenStore(secrets)](QUrl url) { return store.tokenFor(url); };
    hooks.onUnauthorized = [](QUrl url) { DeviceTokenEvents::instance().reportAuthorization(url, false); };
    // The local server gets a token only after it proved its identity.
    hooks.allowsToken = [](QUrl url) { return EmbeddedServerIdentity::shared().allowsToken(std::move(url), false); };
    return hooks;
}

std::shared_ptr<ServerClient> ServerClient::create(QUrl baseUrl, std::shared_ptr<HTTPTransport> transport,
    std::shared_ptr<HTTPTransport> compactTransport, Hooks hooks)
{
    // make_shared needs a public constructor; the private Passkey still keeps outsiders from
    // calling it. The client is thus owned by a shared_ptr from the start, which
    // shared_from_this() requires.
    return std::make_shared<ServerClient>(
        Passkey {}, std::move(baseUrl), std::move(transport), std::move(compactTransport), std::move(hooks));
}

std::shared_ptr<ServerClient> ServerClient::createDirect(
    QUrl baseUrl, qint64 requestTimeoutMs, qint64 compactTimeoutMs, Hooks hooks, Clock &clock)
{
    // Separate transports keep the limits apart: with 15'000 and 300'000, ordinary calls get 15
    // seconds and compaction calls five minutes.
    return create(std::move(baseUrl), DirectHTTPTransport::create(requestTimeoutMs, clock),
        DirectHTTPTransport::create(compactTimeoutMs, clock), std::move(hooks));
}

ServerClient::ServerClient(Passkey, QUrl baseUrl, std::shared_ptr<HTTPTransport> transport,
    std::shared_ptr<HTTPTransport> compactTransport, Hooks hooks)
    : m_baseUrl(std::move(baseUrl))
    , m_transport(std::move(transport))
    , m_compactTransport(std::move(compactTransport))
    , m_hooks(std::move(hooks))
{
    // Calling an empty std::function throws, so unset hooks get defaults here: every URL allowed,
    // no token. onUnauthorized may stay empty and is tested before use.
    if (!m_hooks.allowsToken)
        m_hooks.allowsToken = [](QUrl) -> QCoro::Task<bool> { co_return true; };
    if (!m_hooks.token)
        m_hooks.token = [](QUrl) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
}

ServerClient::~ServerClient()
{
    // Both transports must be non-null. Invalidating also affects any other holder of the same
    // transport object, so do not share one between clients.
    m_transport->invalidate();
    m_compactTransport->invalidate();
}

QByteArray ServerClient::methodName(Method method)
{
    switch (method) {
    case Method::Get:
        return "GET";
    case Method::Post:
        return "POST";
    case Method::Put:
        return "PUT";
    case Method::Delete:
        return "DELETE";
    }
    return "GET";
}

// Encodes separators too: "a b&c" becomes "a%20b%26c" and cannot start a second query item.
QByteArray ServerClient::encodeQueryValue(const QString &value)
{
    // toPercentEncoding leaves exactly the unreserved set unencoded.
    return QUrl::toPercentEncoding(value);
}

QCoro::Task<HTTPRequest> ServerClient::request(
    Method method, QStringList path, QMap<QString, QString> query, std::optional<QByteArray> body)
{
    // Keeps the client alive while the token reader is awaited.
    const auto self = shared_from_this();
    if (!m_baseUrl.isValid() || m_baseUrl.isRelative())
        throw NetworkError(NetworkError::BadURL);

    // Every part is one plain path segment: an id from a peer that is empty,
    // "." or ".." would name another resource once the path is resolved.
    for (const QString &part : std::as_const(path)) {
        if (part.isEmpty() || part == u"." || part == u"..")
            throw NetworkError::invalidID(part);
    }
    // The base path is kept as a prefix: "/base" with parts "api" and "peers" gives
    // "/base/api/peers", and "/" gives "/api/peers" without a doubled slash.
    QByteArray encodedPath = m_baseUrl.path(QUrl::FullyEncoded).toUtf8();
    for (const QString &part : std::as_const(path)) {
        if (!encodedPath.endsWith('/'))
            encodedPath += '/';
        // A slash inside a part becomes %2F, so the part stays one segment.
        encodedPath += QUrl::toPercentEncoding(part);
    }
    QByteArray text = m_baseUrl.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    text += encodedPath;
    if (!query.isEmpty()) {
        QByteArrayList items;
        // Keys are written as they are, so they must already be fit for a URL; values are encoded.
        // {"limit": "5", "q": "a b"} gives "?limit=5&q=a%20b".
        for (auto it = query.cbegin(); it != query.cend(); ++it) // QMap iterates keys in ascending order
            items.append(it.key().toUtf8() + '=' + encodeQueryValue(it.value()));
        text += '?' + items.join('&');
    }
    const QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    if (!url.isValid())
        throw NetworkError(NetworkError::BadURL);

    HTTPRequest request;
    request.url = url;
    request.method = methodName(method);
    // A cap of 60 seconds, which performAccepting() lifts for requests sent on another transport.
    request.timeoutMs = 60'000;
    request.setHeader("Accept", "application/json");
    // Read only after the URL has proved valid, so a bad address fails without asking for the
    // token.
    const std::optional<QString> token = co_await m_hooks.token(m_baseUrl);
    if (token && !token->isEmpty()) {
        // Wherever the address came from (the server list, a link, a peer):
        // the token never travels in the clear.
        if (!DeviceToken::mayCarryToken(url))
            std::rethrow_exception(DeviceToken::insecureTokenError(url));
        request.setHeader("Authorization", "Bearer " + token->toUtf8());
    }
    if (body) {
        request.body = *body;
        request.setHeader("Content-Type", "application/json");
    }
    co_return request;
}

ServerError ServerClient::failure(const QByteArray &body, int status)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // A body that is not a JSON object with a string "error" falls through to the standard phrase.
    // A 404 with {"error": "No such folder"} carries that text; a 404 with an HTML page does not.
    if (parseError.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonValue error = document.object().value(QLatin1String("error"));
        // The server's text is shown and logged as it reads: its hidden
        // characters as marks, and what shows cut short (a page of zero-width
        // characters would otherwise reach the screen many times the cap).
        if (error.isString())
            return ServerError::http(status, HiddenMarks::revealedCapped(error.toString(), ServerError::kMaxMessageLength));
    }
    return ServerError::http(status, ServerError::standardPhrase(status));
}

QCoro::Task<QByteArray> ServerClient::perform(HTTPRequest request, HTTPTransport *transport)
{
    // 0 is no HTTP status and means that only 2xx is accepted.
    HTTPReply reply = co_await performAccepting(std::move(request), 0, transport);
    co_return std::move(reply.data);
}

QCoro::Task<HTTPReply> ServerClient::performAccepting(HTTPRequest request, int alsoAccept, HTTPTransport *transport)
{
    const auto self = shared_from_this();
    // Held in the coroutine frame, so the check below works after each suspension, whatever
    // becomes of the request.
    const std::shared_ptr<Cancellation> cancellation = request.cancellation;
    const auto cancelled = [&cancellation] { return cancellation && cancellation->isCancelled(); };
    if (cancelled())
        throw CancelledError();
    // The gate may suspend for a while, hence a cancellation check on both sides of it.
    if (!co_await m_hooks.allowsToken(m_baseUrl))
        throw NetworkError(NetworkError::CannotConnectToHost);
    if (cancelled())
        throw CancelledError();

    // The raw pointer is not owned: the caller keeps a transport of its own alive until the call
    // ends. Passing the ordinary transport explicitly changes nothing, as pointers are compared
    // below.
    HTTPTransport *chosen = transport ? transport : m_transport.get();
    // A call sent on a transport of its own (the compaction calls) is bounded
    // by that transport's timeout alone, not by the ordinary request cap.
    if (chosen != m_transport.get())
        request.timeoutMs = std::numeric_limits<qint64>::max();
    const qint64 replyLimit = request.maximumReplySize;
    HTTPReply reply;
    try {
        reply = co_await chosen->data(request);
    } catch (const NetworkError &error) {
        // Tested before logging, so a cancelled call leaves no failure in the log. NetworkErrors
        // not singled out below end as "unreachable"; exceptions of other types pass through.
        if (error.code() == NetworkError::Cancelled)
            throw CancelledError();
        qCCritical(lcNet, "Request failed: %s", qUtf8Printable(describeNetworkError(error)));
        if (error.code() == NetworkError::DataLengthExceedsMaximum)
            throw ServerError::replyTooLarge(replyLimit);
        if (error.code() == NetworkError::BadServerResponse)
            throw ServerError::unreadableReply();
        if (error.code() == NetworkError::CannotDecodeContentData)
            throw ServerError::undecodableReply();
        throw ServerError::unreachable();
    }
    // A caller that gave up does not get a late answer.
    if (cancelled())
        throw CancelledError();
    if (!reply.response.isHTTP)
        throw ServerError::unreachable();
    const int status = reply.response.status;
    if (status >= 200 && status <= 299)
        co_return reply;
    // With alsoAccept 304, a 304 reply is returned whole and the caller must look at its status;
    // without it, 304 is an error like 404.
    if (alsoAccept != 0 && status == alsoAccept)
        co_return reply;

    ServerError error = failure(reply.data, status);
    qCCritical(lcNet, "HTTP %d: %s", status, qUtf8Printable(error.userFacingMessage()));
    // The hook runs before the error is thrown, so it has been told by the time the caller sees
    // the 401.
    if (status == 401 && m_hooks.onUnauthorized)
        m_hooks.onUnauthorized(m_baseUrl);
    RequestFailures::instance().capture(QString::fromLatin1(request.method.isEmpty() ? "GET" : request.method),
        request.url.isEmpty() ? QString() : request.url.path(QUrl::FullyEncoded), status);
    throw error;
}

// Leaves the query out, so search texts and folder paths sent there stay out of the log.
QString ServerClient::describe(const HTTPRequest &request)
{
    return QString::fromLatin1(request.method.isEmpty() ? QByteArray("GET") : request.method) + u' '
        + request.url.path(QUrl::FullyEncoded);
}

QJsonValue ServerClient::parseReply(const QByteArray &body)
{
    // The parser's DecodeError is changed to NotJSON here, so that decodeReply() can tell it from
    // a DecodeError of the record's codec, which goes on to the caller.
    try {
        return wire::parseJson(body);
    } catch (const wire::DecodeError &e) {
        throw NotJSON { e.description() };
    }
}

ServerError ServerClient::unreadable(const QString &what, const std::exception_ptr &error)
{
    QString detail;
    // Rethrowing is the way to get at the stored exception's type; the pointer must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const NotJSON &e) {
        detail = e.detail;
    } catch (...) {
        detail = describeNetworkError(std::current_exception());
    }
    // The detail goes to the log only, cut to the message limit; the returned error does not carry
    // it.
    qCCritical(lcNet, "Unreadable reply to %s: %s", qUtf8Printable(what),
        qUtf8Printable(cappedText(detail, ServerError::kMaxMessageLength)));
    return ServerError::unreadableReply();
}

RequestFailures &RequestFailures::instance()
{
    // Created on first use and never deleted, so the reference stays valid until the process ends,
    // even while static objects are being destroyed.
    static RequestFailures *failures = new RequestFailures;
    return *failures;
}

} // namespace halvery
