#pragma once

// A scriptable session server on 127.0.0.1 (a free port) for tests: it speaks
// HTTP/1.1 for the `api/` endpoints and the WebSocket protocol on `/ws`, so
// the real clients talk to it over real loopback sockets.
//
// HTTP
//   - Every request is recorded whole (method, raw target, path, query,
//     headers, body): requests(), lastRequest().
//   - Replies are scripted per method and raw path (as sent, percent-encoding
//     kept: "/api/sessions/a%2Fb/archive") with setReply(), or computed by a
//     handler (setHandler(); return nullopt to fall through to the scripted
//     replies). Unscripted paths get 404 {"error":"not found"}.
//   - setToken("t") makes the server demand "Authorization: Bearer t" on
//     api/ requests and on the /ws upgrade (401 {"error":"unauthorized"}
//     otherwise). No token (the default) accepts everything.
//   - Reply::hold() never answers (for timeouts and cancellation).
//
// WebSocket (/ws)
//   - setRefuseSockets(401) answers the upgrade with that status instead of
//     101; setRefuseSockets(0) accepts again.
//   - sendText()/sendBinary() send one frame on every open socket;
//     closeSockets(code) sends a close frame (e.g. 4401) and ends the
//     connection; dropSockets() aborts the TCP connections without a close
//     (a FIN); resetSockets() resets them (an RST, as a killed server's do).
//   - setAnswerPings(false) stops answering pings (they are still counted).
//   - sendPing() pings every open socket; the pongs' payloads are recorded:
//     pongs(). A pong comes after everything the client wrote before it read
//     the ping, so it tells that the client's earlier frames are all in.
//   - Text and binary messages from the client are recorded: frames().
//
// TLS: useTls() before listen() serves https and wss on the same port.
//
// Waiting: waitFor(predicate) spins the event loop (real time, for I/O only)
// until the predicate holds or a few seconds pass.

#include "net/http/HTTPMessage.h"
#include "support/Eventually.h"

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;
class QSslConfiguration;

namespace halvery::test {

class TestSessionServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent: path and query, percent-encoded
        QByteArray path; // target up to '?', still encoded
        QByteArray query; // after '?', still encoded; empty when none
        bool hasQuery = false;
        HTTPHeaders headers;
        QByteArray body;

        [[nodiscard]] std::optional<QByteArray> header(const QByteArray &name) const
        {
            return headerValue(headers, name);
        }
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        HTTPHeaders headers;
        bool held = false;
        // How the body's length is told: exactly; not at all (the body runs
        // until the connection closes); or as more than is sent (a body cut
        // short). The connection closes after the body unless exact.
        enum class Length { Exact, Missing, Overstated };
        Length length = Length::Exact;

        static Reply json(const QJsonValue &value, int status = 200);
        static Reply raw(QByteArray body, QByteArray contentType = "application/octet-stream", int status = 200);
        static Reply error(int status, const QString &message); // {"error": message}
        static Reply empty(int status = 200);
        static Reply hold(); // never answered
        Reply &withHeader(QByteArray name, QByteArray value)
        {
            headers.append({ std::move(name), std::move(value) });
            return *this;
        }
    };

    using Handler = std::function<std::optional<Reply>(const Request &)>;

    explicit TestSessionServer(QObject *parent = nullptr);
    ~TestSessionServer() override;

    // Serves https and wss instead, presenting the configuration's
    // certificate (see TestCertificate). Call before listen().
    void useTls(const QSslConfiguration &configuration);
    // Listens on 127.0.0.1 at a free port (or the one given); false on failure.
    bool listen(quint16 port = 0);
    // The same on every address of this machine, for a client that reaches
    // it by a name or address other than loopback.
    bool listenOnAllAddresses();
    [[nodiscard]] quint16 port() const;
    // "http://127.0.0.1:<port>" ("https://" with TLS)
    [[nodiscard]] QUrl baseUrl() const;

    void setToken(std::optional<QByteArray> token) { m_token = std::move(token); }

    void setReply(const QByteArray &method, const QByteArray &path, Reply reply);
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }
    [[nodiscard]] Request lastRequest() const { return m_requests.isEmpty() ? Request {} : m_requests.last(); }
    void clearRequests() { m_requests.clear(); }

    // WebSocket control.
    void setRefuseSockets(int status) { m_refuseStatus = status; }
    void setAnswerPings(bool answer) { m_answerPings = answer; }
    [[nodiscard]] int openSocketCount() const;
    [[nodiscard]] int upgradeCount() const { return m_upgradeCount; } // upgrade requests seen, accepted or not
    [[nodiscard]] int pingCount() const { return m_pingCount; }
    [[nodiscard]] const QList<QByteArray> &frames() const { return m_frames; }
    [[nodiscard]] const QList<QByteArray> &pongs() const { return m_pongs; }
    // Close codes the clients sent (in order).
    [[nodiscard]] const QList<int> &clientCloseCodes() const { return m_clientCloseCodes; }
    void sendText(const QByteArray &utf8);
    void sendBinary(const QByteArray &bytes);
    void sendPing(const QByteArray &payload);
    void closeSockets(int code, const QByteArray &reason = {});
    void dropSockets();
    void resetSockets();

    // Spins the event loop until `done` holds; false after `timeoutMs`.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = kEventuallyMs);

Q_SIGNALS:
    void requestReceived();
    void socketOpened();
    void frameReceived(const QByteArray &payload);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(Connection *connection);
    bool handleHttp(Connection *connection);
    void handleWebSocket(Connection *connection);
    void answer(Connection *connection, const Request &request);
    void sendFrame(Connection *connection, int opcode, const QByteArray &payload);
    [[nodiscard]] bool authorized(const Request &request) const;

    QTcpServer *m_server;
    bool m_tls = false;
    std::optional<QByteArray> m_token;
    QHash<QByteArray, Reply> m_replies; // "METHOD /path"
    Handler m_handler;
    QList<Request> m_requests;
    QList<Connection *> m_connections;
    int m_refuseStatus = 0;
    bool m_answerPings = true;
    int m_upgradeCount = 0;
    int m_pingCount = 0;
    QList<QByteArray> m_frames;
    QList<QByteArray> m_pongs;
    QList<int> m_clientCloseCodes;
};

} // namespace halvery::test

Q_DECLARE_METATYPE(halvery::test::TestSessionServer::Reply)
