#include "net/http/DirectHTTPTransport.h"

#include "net/Cancellation.h"
#include "net/NetLog.h"
#include "net/NetworkError.h"
#include "net/http/ContentDecoding.h"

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

// The body's length as its header announces it: none when a transfer coding
// (chunked) frames the body, which overrides any Content-Length.
std::optional<qint64> announcedLength(const QNetworkReply &reply)
{
    if (reply.hasRawHeader("Transfer-Encoding"))
        return std::nullopt;
    bool ok = false;
    const qint64 announced = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && announced >= 0 ? std::optional<qint64>(announced) : std::nullopt;
}

bool carriesNoBody(const QByteArray &method, int status)
{
    return method == "HEAD" || (status >= 100 && status < 200) || status == 204 || status == 304;
}

// Whether a reply that ended without an error holds fewer bytes than its
// header announced (the bytes as they came, before any content coding is
// undone). A HEAD request, a 1xx, 204 or 304 carries none whatever the
// header says.
bool isCutShort(const QByteArray &method, int status, const QNetworkReply &reply, qint64 received)
{
    if (carriesNoBody(method, status))
        return false;
    const std::optional<qint64> announced = announcedLength(reply);
    return announced && received < *announced;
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
    // The codings are undone here, as the bytes arrive: Qt's own decoding
    // hides a body that does not decode (an empty reply, or what decoded
    // before the fault) and one cut short.
    if (!request.header("Accept-Encoding"))
        networkRequest.setRawHeader("Accept-Encoding", ContentDecoding::kAccepted);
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
    enum class Abort { none, timedOut, cancelled, tooLarge, undecodable };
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

    // The body is taken as it arrives, its coding undone, into a buffer
    // sized from the announced length; a reply larger than the caller reads
    // (as it came or decoded) is given up at once, and so is one that does
    // not decode.
    const qint64 maximum = request.maximumReplySize;
    struct Body
    {
        QByteArray data;
        qint64 received = 0; // the bytes as they came
        std::unique_ptr<ContentDecoding> decoding;
    };
    auto body = std::make_shared<Body>();
    const auto take = [body, maximum](QNetworkReply &from) {
        if (!body->decoding)
            body->decoding = std::make_unique<ContentDecoding>(from.rawHeader("Content-Encoding"));
        const QByteArray bytes = from.readAll();
        body->received += bytes.size();
        if (body->received > maximum)
            return Abort::tooLarge;
        switch (body->decoding->add(bytes, body->data, maximum)) {
        case ContentDecoding::Result::ok:
            return Abort::none;
        case ContentDecoding::Result::tooLarge:
            return Abort::tooLarge;
        case ContentDecoding::Result::corrupt:
            return Abort::undecodable;
        }
        return Abort::undecodable;
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, body, maximum, abortWith] {
        const std::optional<qint64> announced = announcedLength(*reply);
        if (!announced)
            return;
        if (*announced > maximum)
            abortWith(Abort::tooLarge);
        else if (*announced > body->data.capacity())
            body->data.reserve(*announced);
    });
    // Bytes are counted as they arrive, whatever the reply announced.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [maximum, abortWith](qint64 received, qint64) {
        if (received > maximum)
            abortWith(Abort::tooLarge);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, take, abortWith] {
        if (const Abort why = take(*reply); why != Abort::none)
            abortWith(why);
    });
    if (reply->isRunning())
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    timer.cancel();
    cancelled.reset();

    // Why a call that failed failed: the coding of its body is told apart
    // from the rest, its name (a peer's bytes) made plain for the log.
    const auto undecodable = [reply] {
        return NetworkError(NetworkError::CannotDecodeContentData,
            QStringLiteral("The reply's content coding (%1) could not be undone.")
                .arg(QString::fromLatin1(reply->rawHeader("Content-Encoding").left(40).toPercentEncoding(" ,-"))));
    };
    switch (*aborted) {
    case Abort::timedOut:
        throw NetworkError(NetworkError::TimedOut);
    case Abort::cancelled:
        throw NetworkError(NetworkError::Cancelled);
    case Abort::tooLarge:
        throw NetworkError(NetworkError::DataLengthExceedsMaximum);
    case Abort::undecodable:
        throw undecodable();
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
    switch (take(*reply)) {
    case Abort::none:
        break;
    case Abort::undecodable:
        throw undecodable();
    default:
        throw NetworkError(NetworkError::DataLengthExceedsMaximum);
    }
    // Qt now and then ends a reply whose connection closed before the
    // announced length arrived as if it were whole; the bytes tell.
    if (isCutShort(request.method, status.toInt(), *reply, body->received))
        throw NetworkError(NetworkError::NetworkConnectionLost);
    // Every byte came, and what came must end where its coding ends.
    if (!carriesNoBody(request.method, status.toInt()) && !body->decoding->isComplete())
        throw undecodable();

    HTTPReply result;
    result.data = std::move(body->data);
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
