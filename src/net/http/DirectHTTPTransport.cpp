#include "net/http/DirectHTTPTransport.h"

#include "net/NetworkError.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

namespace halvery {

namespace {

NetworkError::Code codeFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return NetworkError::CannotConnectToHost;
    case QNetworkReply::HostNotFoundError:
        return NetworkError::CannotFindHost;
    case QNetworkReply::TimeoutError:
        return NetworkError::TimedOut;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return NetworkError::NetworkConnectionLost;
    case QNetworkReply::NetworkSessionFailedError:
        return NetworkError::NotConnectedToInternet;
    case QNetworkReply::SslHandshakeFailedError:
        return NetworkError::SecureConnectionFailed;
    case QNetworkReply::OperationCanceledError:
        return NetworkError::Cancelled;
    case QNetworkReply::ProtocolFailure:
        return NetworkError::BadServerResponse;
    default:
        return NetworkError::Unknown;
    }
}

} // namespace

std::shared_ptr<DirectHTTPTransport> DirectHTTPTransport::create(qint64 timeoutMs, Clock &clock)
{
    return std::shared_ptr<DirectHTTPTransport>(new DirectHTTPTransport(timeoutMs, clock));
}

DirectHTTPTransport::DirectHTTPTransport(qint64 timeoutMs, Clock &clock)
    : m_timeoutMs(timeoutMs)
    , m_clock(clock)
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

DirectHTTPTransport::~DirectHTTPTransport() = default;

QCoro::Task<HTTPReply> DirectHTTPTransport::data(HTTPRequest request)
{
    const auto keepAlive = shared_from_this();
    if (m_invalidated)
        throw NetworkError(NetworkError::Cancelled);

    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QNetworkReply *reply = request.body.isEmpty() && request.method != "POST" && request.method != "PUT"
        ? m_manager->sendCustomRequest(networkRequest, request.method)
        : m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });

    auto timedOut = std::make_shared<bool>(false);
    const qint64 limit = std::min(m_timeoutMs, request.timeoutMs);
    QPointer<QNetworkReply> guard(reply);
    TimerHandle timer = m_clock.schedule(limit, [guard, timedOut] {
        if (guard && guard->isRunning()) {
            *timedOut = true;
            guard->abort();
        }
    });
    if (reply->isRunning())
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    timer.cancel();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*timedOut)
        throw NetworkError(NetworkError::TimedOut);
    if (!status.isValid()) {
        const NetworkError::Code code = codeFor(reply->error());
        throw NetworkError(code, code == NetworkError::Unknown ? reply->errorString() : QString());
    }

    HTTPReply result;
    result.data = reply->readAll();
    result.response.isHTTP = true;
    result.response.status = status.toInt();
    result.response.url = reply->url();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        result.response.headers.append({ name, value });
    co_return result;
}

QCoro::Task<HTTPReply> UnpairedRelayTransport::data(HTTPRequest request)
{
    HTTPReply reply;
    reply.response.isHTTP = true;
    reply.response.status = 401;
    reply.response.httpVersion = "HTTP/1.1";
    reply.response.url = request.url.isEmpty() ? placeholderUrl() : request.url;
    reply.response.headers = { { "content-type", "application/json" } };
    reply.data = QJsonDocument(QJsonObject { { QStringLiteral("error"), QStringLiteral("device not paired") } })
                     .toJson(QJsonDocument::Compact);
    co_return reply;
}

} // namespace halvery
