#pragma once

// A small scriptable HTTP server on 127.0.0.1 for tests: routes answer with
// canned replies (or hold the request unanswered), and every request is
// recorded with its method, path, headers and body.

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtHttpServer/QAbstractHttpServer>
#include <QtHttpServer/QHttpServerResponder>

#include <functional>
#include <vector>

namespace halvery::test {

struct RecordedRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path; // "/api/health"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header (case-insensitive name), empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] bool hasHeader(const QByteArray &name) const;
};

struct CannedReply
{
    int status = 200;
    QByteArray body;
    bool hold = false; // leave the request unanswered (until the server goes)
    QByteArray location {}; // a "Location" header when set (redirects)
    qsizetype cutAfter = -1; // when set: the whole body's length declared, this many bytes sent, then the end
    bool staysOpen = false; // with cutAfter: the connection stays open, nothing more is sent

    static CannedReply json(const QByteArray &body, int status = 200) { return { status, body, false, {} }; }
    static CannedReply held() { return { 0, {}, true, {} }; }
    static CannedReply redirect(const QByteArray &to, int status = 302) { return { status, {}, false, to }; }
    // "200 OK" with the body's length, then only its first `sent` bytes and a closed connection.
    static CannedReply cut(const QByteArray &body, qsizetype sent) { return { 200, body, false, {}, sent }; }
    // "200 OK" with the body's length, its first `sent` bytes, then silence on an open connection.
    static CannedReply stalled(const QByteArray &body, qsizetype sent) { return { 200, body, false, {}, sent, true }; }
};

class LoopbackHttpServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using Handler = std::function<CannedReply(const RecordedRequest &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Answers `method` on `path` ("/api/health"); later routes win.
    void route(const QByteArray &method, const QString &path, Handler handler);
    // Answers every request on the path with one reply.
    void reply(const QByteArray &method, const QString &path, CannedReply reply);

    [[nodiscard]] quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    [[nodiscard]] QUrl baseURL() const;

    [[nodiscard]] const QList<RecordedRequest> &requests() const { return m_requests; }
    [[nodiscard]] int count(const QString &path) const;
    // Sends more of the body on every connection a stalled() reply left
    // open (a server that drips its body).
    void sendOnStalled(const QByteArray &bytes);

Q_SIGNALS:
    void requestReceived(const QString &path);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
    };
    quint16 m_port = 0;
    QList<Route> m_routes;
    QList<RecordedRequest> m_requests;
    std::vector<QHttpServerResponder> m_held;
    QList<QPointer<QTcpSocket>> m_stalled;
};

// A port on 127.0.0.1 where nothing listens (connections are refused).
[[nodiscard]] quint16 closedLoopbackPort();

} // namespace halvery::test
