/*
 * Serves canned HTTP replies on a loopback port and records what was asked. Tests register
 * handlers with route() or reply(); handleRequest() records each request, announces it, then looks
 * for a handler with the same method and path. The reply is then sent whole, held back unanswered,
 * or cut short on the raw socket. Sockets cut but left open can be fed later through
 * sendOnStalled().
 */
#include "support/LoopbackHttpServer.h"

#include <QtHttpServer/QHttpServerRequest>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace halvery::test {

namespace {
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}
} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a header sent with an empty value from one not sent, for which header() gives an empty
// result alike.
bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
    // Port 0 lets the system pick a free one, so servers running side by side do not collide.
    m_port = listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

void LoopbackHttpServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    // Put in front because the search takes the first match: a later route for the same method and
    // path replaces the earlier one.
    m_routes.prepend({ method, path, std::move(handler) });
}

void LoopbackHttpServer::reply(const QByteArray &method, const QString &path, CannedReply canned)
{
    route(method, path, [canned](const RecordedRequest &) { return canned; });
}

QUrl LoopbackHttpServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void LoopbackHttpServer::sendOnStalled(const QByteArray &bytes)
{
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_stalled)) {
        // The QPointer turns null once its socket is deleted, so a peer that has gone is skipped.
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            socket->write(bytes);
    }
}

int LoopbackHttpServer::count(const QString &path) const
{
    int n = 0;
    for (const RecordedRequest &r : m_requests)
        n += r.path == path ? 1 : 0;
    return n;
}

bool LoopbackHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded { methodName(request.method()), request.url().path(), request.headers(), request.body() };
    // Recorded before the search, so count() includes requests answered with 404.
    m_requests.append(recorded);
    Q_EMIT requestReceived(recorded.path);

    CannedReply canned { 404, QByteArray(R"({"error":"not found"})"), false };
    for (const Route &r : m_routes) {
        if (r.method == recorded.method && r.path == recorded.path) {
            canned = r.handler(recorded);
            break;
        }
    }
    if (canned.cutAfter >= 0) {
        // The header promises the full body but only cutAfter bytes follow: with a body of 100 and
        // cutAfter 40 the client still waits for 60. The status is 200 here whatever the canned
        // reply says.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(canned.body.size()) + "\r\n\r\n" + canned.body.left(canned.cutAfter));
        // disconnectFromHost() first sends what is still buffered, so the partial body goes out
        // before the connection closes.
        if (!canned.staysOpen)
            socket->disconnectFromHost();
        else
            m_stalled.append(socket);
        return true;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    if (canned.hold) {
        // Keeping the responder leaves the request open without an answer.
        m_held.push_back(std::move(responder));
        return true;
    }
    if (!canned.location.isEmpty()) {
        responder.write(canned.body, { { "Content-Type", "application/json" }, { "Location", canned.location } },
            QHttpServerResponder::StatusCode(canned.status));
        return true;
    }
    responder.write(canned.body, "application/json", QHttpServerResponder::StatusCode(canned.status));
    return true;
}

void LoopbackHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    // Once the probe is closed nothing listens on the port it was given, so connecting there is
    // refused.
    probe.close();
    return port;
}

} // namespace halvery::test
