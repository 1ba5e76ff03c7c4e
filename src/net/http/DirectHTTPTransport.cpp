#include "net/http/DirectHTTPTransport.h"

#include "net/Cancellation.h"
#include "net/NetLog.h"
#include "net/NetworkError.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

namespace halvery {

namespace {

constexpr qint64 kReadBufferSize = 1024 * 1024;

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

// No error, or one that only stands for the reply's HTTP status (4xx, 5xx;
// Qt files 400 and 407 under protocol and proxy errors).
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int value = int(error);
    return error == QNetworkReply::NoError || (value >= 201 && value <= 299) || (value >= 401 && value <= 499)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::ProxyAuthenticationRequiredError;
}

// Whether a reply that ended without an error holds fewer bytes than its
// header announced. Only a body sent as it stands counts: a compressed one
// arrives decoded (its announced length is the compressed one), and a HEAD
// request, a 1xx, 204 or 304 carries none whatever the header says.
bool isCutShort(const QByteArray &method, int status, const QNetworkReply &reply, qint64 received)
{
    if (method == "HEAD" || (status >= 100 && status < 200) || status == 204 || status == 304)
        return false;
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    bool ok = false;
    const qint64 announced = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && received < announced;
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
    if (m_invalidated || (request.cancellation && request.cancellation->isCancelled()))
        throw NetworkError(NetworkError::Cancelled);

    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QNetworkReply *reply = request.body.isEmpty() && request.method != "POST" && request.method != "PUT"
        ? m_manager->sendCustomRequest(networkRequest, request.method)
        : m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    // The network thread reads no further ahead than this: a reply sent
    // faster than it is taken in waits in the peer's socket, not in memory.
    reply->setReadBufferSize(kReadBufferSize);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) {
        r->disconnect();
        r->abort();
        r->deleteLater();
    });

    // Why the reply was aborted, if it was.
    enum class Abort { none, timedOut, cancelled, tooLarge };
    auto aborted = std::make_shared<Abort>(Abort::none);
    QPointer<QNetworkReply> guard(reply);
    const auto abortWith = [guard, aborted](Abort why) {
        if (guard && guard->isRunning() && *aborted == Abort::none) {
            *aborted = why;
            guard->abort();
        }
    };
    const qint64 limit = std::min(m_timeoutMs, request.timeoutMs);
    TimerHandle timer = m_clock.schedule(limit, [abortWith] { abortWith(Abort::timedOut); });
    Cancellation::Subscription cancelled;
    if (request.cancellation)
        cancelled = request.cancellation->onCancel([abortWith] { abortWith(Abort::cancelled); });

    // The body is taken as it arrives, into a buffer sized from the announced
    // length; a reply larger than the caller reads is given up at once.
    const qint64 maximum = request.maximumReplySize;
    auto body = std::make_shared<QByteArray>();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, body, maximum, abortWith] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid())
            return;
        const qint64 announced = length.toLongLong();
        if (announced > maximum)
            abortWith(Abort::tooLarge);
        else if (announced > body->capacity())
            body->reserve(announced);
    });
    // Bytes are counted as they arrive, whatever the reply announced.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [maximum, abortWith](qint64 received, qint64) {
        if (received > maximum)
            abortWith(Abort::tooLarge);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, body, maximum, abortWith] {
        if (body->size() + reply->bytesAvailable() > maximum) {
            abortWith(Abort::tooLarge);
            return;
        }
        body->append(reply->readAll());
    });
    if (reply->isRunning())
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    timer.cancel();
    cancelled.reset();

    switch (*aborted) {
    case Abort::timedOut:
        throw NetworkError(NetworkError::TimedOut);
    case Abort::cancelled:
        throw NetworkError(NetworkError::Cancelled);
    case Abort::tooLarge:
        throw NetworkError(NetworkError::DataLengthExceedsMaximum);
    case Abort::none:
        break;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status line does not make a reply: a body cut short, a decompression
    // that failed or a broken connection fail the call. Only the errors that
    // stand for HTTP statuses (4xx, 5xx) leave the reply to the caller.
    if (!status.isValid() || !isStatusError(reply->error())) {
        const NetworkError::Code code = codeFor(reply->error());
        throw NetworkError(
            code, code == NetworkError::Unknown ? withoutCredentials(reply->errorString(), request.url) : QString());
    }
    if (body->size() + reply->bytesAvailable() > maximum)
        throw NetworkError(NetworkError::DataLengthExceedsMaximum);
    body->append(reply->readAll());
    // Qt now and then ends a reply whose connection closed before the
    // announced length arrived as if it were whole; the bytes tell.
    if (isCutShort(request.method, status.toInt(), *reply, body->size()))
        throw NetworkError(NetworkError::NetworkConnectionLost);

    HTTPReply result;
    result.data = std::move(*body);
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
