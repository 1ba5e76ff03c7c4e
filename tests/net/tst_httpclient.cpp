/*
 * Runs a ServerClient against a local scripted server and checks both sides: what the server saw
 * of the request, and what the caller got as a value or an error. Most tests are tables, where a
 * slot ending in _data fills the rows and the slot of the same name runs once per row with its own
 * server and client. Time limits run on a virtual clock that the tests move by hand, so they cost
 * no real waiting. Where a failure is logged, the test announces the expected message before the
 * call that logs it, since QtTest matches only messages that come after the announcement.
 */
#include "NetTestUtil.h"
#include "net/Cancellation.h"
#include "net/Clock.h"
#include "net/NetworkError.h"
#include "net/api/ServerClient.h"
#include "net/http/DirectHTTPTransport.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>

#include <zlib.h>

#include <atomic>

using namespace halvery;
using namespace halvery::test;
using HttpServer = TestSessionServer;

using QueryMap = QMap<QString, QString>;
// The alias is needed here: the macro would read the comma in QMap<QString, QString> as the end of
// its first argument.
Q_DECLARE_METATYPE(QueryMap)
Q_DECLARE_METATYPE(halvery::ServerError)

namespace {

// A server on its own thread that answers any request with a chunked reply
// that never ends, written as fast as the socket takes it; it counts what
// it wrote until the client goes.
class EndlessChunkedServer : public QThread
{
public:
    // The thread object first belongs to the thread that made it. Moving it into itself means that
    // events queued for it are handled by the loop in run().
    EndlessChunkedServer()
    {
        moveToThread(this);
    }
    // Stops the loop and waits for run() to return while the atomics still exist. The socket
    // handlers write to them through this, so they must not run past this point.
    ~EndlessChunkedServer() override
    {
        quit();
        wait();
    }
    // Stays 0 until the server listens, so a caller polls it for another value before it builds an
    // address.
    quint16 port() const { return m_port.load(); }
    // Counts body chunks handed to the socket, framing included, whether or not they have left its
    // buffer. It is therefore at least as much as the client was sent of the body.
    qint64 written() const { return m_written.load(); }
    bool ended() const { return m_ended.load(); }

protected:
    // The server is created here, not in the constructor, so that it and its sockets belong to
    // this thread and their signals arrive in this loop. The sockets are children of the server
    // and go when it does, after exec() returns.
    void run() override
    {
        QTcpServer server;
        // No port is given, so the system picks a free one, and m_port passes it on below.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            QTcpSocket *socket = server.nextPendingConnection();
            // One chunk is its size in hex, 10000, a line end, 65,536 spaces and a line end:
            // 65,545 bytes in all.
            const QByteArray chunk = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, ' ') + "\r\n";
            // Tops up the socket's buffer and returns. Writing only queues the bytes, so without
            // the 1 MB bound the loop would never get back to the event loop that sends them. From
            // an empty buffer it queues 16 chunks: 15 make 983,175 bytes, still under 1,048,576,
            // and the next one passes it.
            auto pump = [this, socket, chunk] {
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1024 * 1024) {
                    socket->write(chunk);
                    m_written += chunk.size();
                }
            };
            // The blank line ends the request's headers, and the reply starts only then. What was
            // asked for makes no difference.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, pump] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // Neither a Content-Length nor a closing chunk of size 0 is ever sent, so the
                // client can learn the size only by counting.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
                pump();
            });
            // Each time some bytes have gone out there is room again, and the pump refills it.
            // This keeps the stream going with no timer.
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
            // The test waits for this flag before it reads the total, as the count can still grow
            // while the connection is open.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { m_ended = true; });
        });
        // Set after listen() and after the handler is connected, so whoever sees a port can
        // connect to it and be answered.
        m_port = server.serverPort();
        exec();
    }

private:
    // Written in this thread and read from the test's thread, hence atomic.
    std::atomic<quint16> m_port { 0 };
    std::atomic<qint64> m_written { 0 };
    std::atomic<bool> m_ended { false };
};

// `data` in a content coding: gzip, or deflate with zlib's wrapper or bare.
enum class Coding { gzip, zlib, bareDeflate };
// Compresses in one pass into a buffer sized for the worst case, then cuts the buffer to what was
// used.
QByteArray compressed(const QByteArray &data, Coding coding)
{
    z_stream z {};
    // zlib takes the wrapper from this number: 15 is the largest window with zlib's own header, 16
    // more asks for a gzip header, and a negative value leaves out header and checksum.
    const int windowBits = coding == Coding::gzip ? 15 + 16 : coding == Coding::zlib ? 15 : -15;
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, as the bound depends on its settings. With this
    // much room a single deflate call with Z_FINISH completes the stream.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), '\0');
    // The cast is only for the type of next_in; deflate reads the input and does not change it.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Drops the unused tail of the buffer. Left in, its zero bytes would follow the compressed
    // stream, and bytes after a stream are a failure case of their own below.
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// Frames the data for Transfer-Encoding: chunked by hand, so that a test can combine it with any
// Content-Length. Empty data gives just the closing chunk.
QByteArray chunked(const QByteArray &data)
{
    QByteArray out;
    for (qsizetype at = 0; at < data.size(); at += 1000) {
        const QByteArray piece = data.mid(at, 1000);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// A list of sessions long enough to compress well.
QByteArray sessionsJSON()
{
    // Each call builds the same 1,541 bytes, so one call can feed the server and another can serve
    // as the expected body.
    QByteArray out = "[";
    for (int i = 0; i < 50; ++i)
        out += (i ? "," : "") + QByteArray("{\"id\":\"s") + QByteArray::number(i) + "\",\"title\":\"Session\"}";
    return out + "]";
}

} // namespace

// The tests share only m_clock and makeClient(). The clock is not set back between tests, so they
// compare or advance from where it stands and do not rely on an absolute time.
class HttpClientTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ServerClient> makeClient(
        const QUrl &base, std::optional<QString> token = std::nullopt, int *unauthorizedCalls = nullptr)
    {
        // Builds a client that sends the given token to any address and counts the calls to its
        // unauthorized hook. The counter is written through the pointer, so it must outlive the
        // client's calls.
        ServerClient::Hooks hooks;
        // A lambda that is a coroutine reads its captures from the lambda object, not from the
        // coroutine's frame. This one awaits nothing, so it has read the token by the time it
        // first returns.
        hooks.token = [token](QUrl) -> QCoro::Task<std::optional<QString>> { co_return token; };
        hooks.onUnauthorized = [unauthorizedCalls](QUrl) {
            if (unauthorizedCalls)
                ++*unauthorizedCalls;
        };
        // The usual limits are kept, but on m_clock, so that a test can step right up to them.
        return ServerClient::createDirect(
            base, ServerClient::kRequestTimeoutMs, ServerClient::kCompactTimeoutMs, hooks, m_clock);
    }

    // Stands still until a test calls advance(). The 15 s and 300 s limits are reached that way.
    VirtualClock m_clock;

private Q_SLOTS:
    // The rows give the request line's target byte for byte. Path parts and query values are
    // encoded one by one, and the query is ordered by key.
    void requestTargets_data()
    {
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QueryMap>("query");
        QTest::addColumn<QByteArray>("target");

        QTest::newRow("plain") << "" << QStringList { "api", "sessions" } << QueryMap {} << QByteArray("/api/sessions");
        // A slash inside an id must become %2F, or the server would see two path segments where
        // there is one.
        QTest::newRow("slash in id") << "" << QStringList { "api", "sessions", "a/b", "archive" } << QueryMap {}
                                     << QByteArray("/api/sessions/a%2Fb/archive");
        QTest::newRow("space in id") << "" << QStringList { "api", "images", "a b" } << QueryMap {}
                                     << QByteArray("/api/images/a%20b");
        // The base path's closing slash and the one before the first part must come out as a
        // single slash.
        QTest::newRow("base path") << "/base/" << QStringList { "api", "relay" } << QueryMap {}
                                   << QByteArray("/base/api/relay");
        // The & has to be encoded, or it would start another parameter. Spaces become %20, not +,
        // and limit comes before q because the map sorts its keys.
        QTest::newRow("sorted, & and space")
            << "" << QStringList { "api", "search" } << QueryMap { { "q", "a b&c" }, { "limit", "20" } }
            << QByteArray("/api/search?limit=20&q=a%20b%26c");
        // A bare + is read as a space by servers that decode queries as form data, so it is sent
        // as %2B.
        QTest::newRow("plus, slash, equals")
            << "" << QStringList { "api", "folders" } << QueryMap { { "path", "/Users/x+y=z?" } }
            << QByteArray("/api/folders?path=%2FUsers%2Fx%2By%3Dz%3F");
        QTest::newRow("unreserved kept") << "" << QStringList { "api", "media" } << QueryMap { { "path", "a~b-c.d_e" } }
                                         << QByteArray("/api/media?path=a~b-c.d_e");
        QTest::newRow("utf-8") << "" << QStringList { "api", "folders" }
                               << QueryMap { { "path", QString::fromUtf8("é") } }
                               << QByteArray("/api/folders?path=%C3%A9");
        // A parameter with an empty value still appears, as query= with nothing behind it, rather
        // than being dropped.
        QTest::newRow("empty value") << "" << QStringList { "api", "folders", "files" }
                                     << QueryMap { { "query", "" }, { "path", "/p" } }
                                     << QByteArray("/api/folders/files?path=%2Fp&query=");
    }

    void requestTargets()
    {
        QFETCH(QString, basePath);
        QFETCH(QStringList, parts);
        QFETCH(QueryMap, query);
        QFETCH(QByteArray, target);

        HttpServer server;
        QVERIFY(server.listen());
        QUrl base = server.baseUrl();
        base.setPath(basePath);
        // One handler answers whatever target arrives, so a wrongly encoded target shows up in the
        // comparison below and not as a 404.
        server.setHandler([](const HttpServer::Request &) { return HttpServer::Reply::empty(); });
        auto client = makeClient(base);
        const HTTPRequest request = awaitTask(client->request(ServerClient::Method::Get, parts, query));
        // failureOf() gives a null exception pointer when the call succeeded, so the negation
        // asserts success.
        QVERIFY(!failureOf(client->perform(request)));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.lastRequest().target, target);
        // Without parameters there must be no query at all, not even a bare question mark.
        QCOMPARE(server.lastRequest().hasQuery, !query.isEmpty());
    }

    // The token column is a QVariant so that a row can tell no token (an invalid variant) from an
    // empty one. Both must send no Authorization header.
    void headers_data()
    {
        QTest::addColumn<QVariant>("token");
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QByteArray>("contentType");

        QTest::newRow("token, body") << QVariant("t0k") << true << QByteArray("Bearer t0k")
                                     << QByteArray("application/json");
        QTest::newRow("no token") << QVariant() << false << QByteArray() << QByteArray();
        QTest::newRow("empty token") << QVariant("") << true << QByteArray() << QByteArray("application/json");
    }

    void headers()
    {
        QFETCH(QVariant, token);
        QFETCH(bool, withBody);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, contentType);

        HttpServer server;
        QVERIFY(server.listen());
        server.setReply("POST", "/api/x", HttpServer::Reply::empty(204));
        auto client
            = makeClient(server.baseUrl(), token.isValid() ? std::optional<QString>(token.toString()) : std::nullopt);
        // The body is optional too: without one, no Content-Type may be sent, which the second row
        // checks.
        const HTTPRequest request = awaitTask(client->request(
            ServerClient::Method::Post, { "api", "x" }, {}, withBody ? std::optional<QByteArray>("{}") : std::nullopt));
        QCOMPARE(awaitTask(client->perform(request)), QByteArray());
        const auto seen = server.lastRequest();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.header("Accept"), std::optional<QByteArray>("application/json"));
        // An absent header counts as empty here, matching the empty arrays with which the rows say
        // that none is expected.
        QCOMPARE(seen.header("Authorization").value_or(QByteArray()), authorization);
        QCOMPARE(seen.header("Content-Type").value_or(QByteArray()), contentType);
        QCOMPARE(seen.body, withBody ? QByteArray("{}") : QByteArray());
    }

    // message is what the error carries, and userText is what a person reads. They differ for 401
    // and for the 5xx rows, where a fixed text replaces the server's words.
    void failures_data()
    {
        QTest::addColumn<HttpServer::Reply>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("userText");
        QTest::addColumn<int>("unauthorizedCalls");

        QTest::newRow("500 with error body") << HttpServer::Reply::error(500, "boom") << 500 << "boom"
                                             << "The server had a problem (500). Try again." << 0;
        // The body is not JSON with an error text, so the message falls back to the status's name
        // in lower case.
        QTest::newRow("404 html") << HttpServer::Reply::raw("<html>nope</html>", "text/html", 404) << 404 << "not found"
                                  << "not found" << 0;
        QTest::newRow("401") << HttpServer::Reply::error(401, "bad token") << 401 << "bad token"
                             << "This device is not paired with the server. Open Settings > Pairing." << 1;
        QTest::newRow("409 server text") << HttpServer::Reply::error(409, "Session is busy") << 409 << "Session is busy"
                                         << "Session is busy" << 0;
        QTest::newRow("502 empty") << HttpServer::Reply::empty(502) << 502 << "bad gateway"
                                   << "The server had a problem (502). Try again." << 0;
        // An error field that holds a number is no text, so this row falls back to the status's
        // name as well.
        QTest::newRow("400 error not text")
            << HttpServer::Reply::json(QJsonObject { { "error", 3 } }, 400) << 400 << "bad request"
            << "bad request" << 0;
    }

    void failures()
    {
        QFETCH(HttpServer::Reply, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, userText);
        QFETCH(int, unauthorizedCalls);

        HttpServer server;
        QVERIFY(server.listen());
        server.setReply("GET", "/api/thing", reply);
        int calls = 0;
        auto client = makeClient(server.baseUrl(), std::nullopt, &calls);
        // The spy has to exist before the request runs, as it records only signals sent after its
        // creation. It is new for each row, so the count of 1 below covers this request alone.
        QSignalSpy captured(&RequestFailures::instance(), &RequestFailures::failed);
        // An announced message that never comes fails the test, so this line also checks that the
        // failure is logged, with the text the user sees.
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("HTTP %1: %2").arg(status).arg(userText)));
        const HTTPRequest request = awaitTask(client->request(ServerClient::Method::Get, { "api", "thing" }));
        const auto error = errorAs<ServerError>(failureOf(client->perform(request)));
        QVERIFY(error);
        QCOMPARE(*error, ServerError::http(status, message));
        QCOMPARE(error->userFacingMessage(), userText);
        QCOMPARE(calls, unauthorizedCalls);
        QCOMPARE(captured.size(), 1);
        // The signal carries the method, the path without the host, and the status, in this order.
        QCOMPARE(captured.at(0).at(0).toString(), QStringLiteral("GET"));
        QCOMPARE(captured.at(0).at(1).toString(), QStringLiteral("/api/thing"));
        QCOMPARE(captured.at(0).at(2).toInt(), status);
    }

    // What comes back is read only when it arrived whole and as JSON; a
    // reply broken in transit or too large fails with a plain text, never
    // with the parser's.
    void unreadableReplies_data()
    {
        // The log column is a pattern for the start of the logged line. In these rows -1005 goes
        // with a body that ended before its announced length, -1016 with a coding that could not
        // be undone, and -1103 with the size limit.
        QTest::addColumn<HttpServer::Reply>("reply");
        QTest::addColumn<ServerError>("error");
        QTest::addColumn<QString>("log");
        using Length = HttpServer::Reply::Length;
        HttpServer::Reply proxyPage = HttpServer::Reply::raw("<html><body>Proxy error</body></html>", "text/html");
        QTest::newRow("a proxy's page") << proxyPage << ServerError::unreadableReply()
                                        << "^Unreadable reply to GET /api/sessions: malformed JSON";
        HttpServer::Reply cut = HttpServer::Reply::raw("[{\"id\":\"s1\"},", "application/json");
        // The header promises more bytes than are sent, so the end of the connection counts as a
        // loss and the text is not parsed.
        cut.length = Length::Overstated;
        QTest::newRow("a body cut short")
            << cut << ServerError::unreachable() << "^Request failed: NetworkError -1005 ";
        // A compressed body that ends early: whether the stack reports the
        // failure or hands on what it got, the reply is unreadable.
        HttpServer::Reply badGzip = HttpServer::Reply::raw(
            QByteArray::fromHex(
                "1f8b08006d471f6b02ff6dd2396ec4300c40d1bbb89e22933db941ce10a4b02859b2accda216db41ee1e971c703a150f84c0cf"
                "efdf0115e21cc3971c3e8787e13294b93875be17e5ab802c1d8a75f8bbdcc22b815a4008602007810c3e12284dad2810bd3082"
                "c12702b3b241658936b789c1673a11b16a277307e4135f082c3ab51cf62562740cbe1268cd31f5dd00da3531f846d7b3"),
            "application/json");
        badGzip.withHeader("Content-Encoding", "gzip");
        QTest::newRow("a compressed stream that ends early")
            << badGzip << ServerError::undecodableReply() << "^Request failed: NetworkError -1016 ";
        HttpServer::Reply garbage = HttpServer::Reply::raw("this is no gzip at all, only text", "application/json");
        garbage.withHeader("Content-Encoding", "gzip");
        QTest::newRow("a body that does not decompress")
            << garbage << ServerError::undecodableReply() << "^Request failed: NetworkError -1016 ";
        // The bytes are valid JSON under a false label. Reading them as they are would succeed, so
        // the row shows that the header is obeyed and not ignored.
        HttpServer::Reply brotli = HttpServer::Reply::raw(sessionsJSON(), "application/json");
        brotli.withHeader("Content-Encoding", "br");
        QTest::newRow("a coding the client did not ask for (br on plain JSON)")
            << brotli << ServerError::undecodableReply() << "^Request failed: NetworkError -1016 ";
        HttpServer::Reply unknown = HttpServer::Reply::raw(sessionsJSON(), "application/json");
        unknown.withHeader("Content-Encoding", "x-unheard-of");
        QTest::newRow("a coding no one knows")
            << unknown << ServerError::undecodableReply() << "^Request failed: NetworkError -1016 ";
        // Here the transfer and the gzip stream both end early. The broken transfer decides the
        // error, so this is unreachable and not undecodable.
        const QByteArray whole = compressed(sessionsJSON(), Coding::gzip);
        HttpServer::Reply cutGzip = HttpServer::Reply::raw(whole.left(whole.size() / 2), "application/json");
        cutGzip.withHeader("Content-Encoding", "gzip");
        cutGzip.length = Length::Overstated;
        QTest::newRow("a compressed body cut short")
            << cutGzip << ServerError::unreachable() << "^Request failed: NetworkError -1005 ";
        // The stream itself is whole, and what follows it is not another gzip member. That makes
        // the whole reply undecodable; the part that did decompress is not handed on.
        HttpServer::Reply trailing = HttpServer::Reply::raw(whole + "not gzip", "application/json");
        trailing.withHeader("Content-Encoding", "gzip");
        QTest::newRow("bytes after the compressed stream")
            << trailing << ServerError::undecodableReply() << "^Request failed: NetworkError -1016 ";
        // 17 MB of spaces shrink to a small fraction of that, far below the limit on the wire. The
        // limit must therefore count the decompressed bytes.
        const QByteArray bomb = compressed(QByteArray(17 * 1024 * 1024, ' '), Coding::gzip);
        HttpServer::Reply large = HttpServer::Reply::raw(bomb, "application/json");
        large.withHeader("Content-Encoding", "gzip");
        QTest::newRow("too large, once decompressed")
            << large << ServerError::replyTooLarge(16 * 1024 * 1024) << "^Request failed: NetworkError -1103 ";
        // An empty JSON array padded to two bytes over 16 MB. It would parse, so nothing but its
        // size can make it fail.
        const QByteArray big = "[" + QByteArray(16 * 1024 * 1024, ' ') + "]";
        QTest::newRow("too large, announced")
            << HttpServer::Reply::raw(big, "application/json") << ServerError::replyTooLarge(16 * 1024 * 1024)
            << "^Request failed: NetworkError -1103 ";
        HttpServer::Reply unannounced = HttpServer::Reply::raw(big, "application/json");
        // With no Content-Length the client cannot refuse the reply up front and has to count as
        // the bytes arrive.
        unannounced.length = Length::Missing;
        QTest::newRow("too large, not announced")
            << unannounced << ServerError::replyTooLarge(16 * 1024 * 1024) << "^Request failed: NetworkError -1103 ";
    }
    void unreadableReplies()
    {
        QFETCH(HttpServer::Reply, reply);
        QFETCH(ServerError, error);
        QFETCH(QString, log);
        HttpServer server;
        QVERIFY(server.listen());
        server.setReply("GET", "/api/sessions", reply);
        auto client = makeClient(server.baseUrl());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(log));
        // Calls sessions() and not perform(), because the proxy page fails only when the reply is
        // parsed as JSON. perform() hands back the body's bytes.
        const auto failure = failureOf(client->sessions());
        const auto thrown = errorAs<ServerError>(failure);
        QVERIFY2(thrown, qPrintable(describeNetworkError(failure)));
        QCOMPARE(thrown, error);
    }

    // A reply in a content coding the client asked for reads as it was
    // before it was coded; a chunked reply reads whole whatever length its
    // Content-Length header claims (the transfer coding frames the body).
    void codedReplies_data()
    {
        QTest::addColumn<HttpServer::Reply>("reply");
        using Length = HttpServer::Reply::Length;
        const QByteArray json = sessionsJSON();
        // Only labels the bytes. The caller passes them already coded, which lets a row pair any
        // label with any content.
        const auto coded = [&](const char *coding, const QByteArray &bytes) {
            HttpServer::Reply reply = HttpServer::Reply::raw(bytes, "application/json");
            reply.withHeader("Content-Encoding", coding);
            return reply;
        };
        QTest::newRow("plain") << HttpServer::Reply::raw(json, "application/json");
        QTest::newRow("gzip") << coded("gzip", compressed(json, Coding::gzip));
        QTest::newRow("x-gzip") << coded("x-gzip", compressed(json, Coding::gzip));
        // A gzip body may be several streams in a row. Decoding must go on after the first one, or
        // only the first 100 bytes would come back.
        QTest::newRow("gzip in two members")
            << coded("gzip", compressed(json.left(100), Coding::gzip) + compressed(json.mid(100), Coding::gzip));
        // The capital letter is on purpose: names of content codings are compared without regard
        // to case.
        QTest::newRow("deflate") << coded("Deflate", compressed(json, Coding::zlib));
        // The label deflate stands for a stream with zlib's wrapper, but some servers send it
        // bare. Both forms must read the same.
        QTest::newRow("bare deflate") << coded("deflate", compressed(json, Coding::bareDeflate));
        QTest::newRow("identity") << coded("identity", json);
        // The body is already framed, so the header that says so is added by hand and
        // Content-Length is left out. The rows copy the reply, so the later changes to chunks do
        // not reach the earlier ones.
        HttpServer::Reply chunks = HttpServer::Reply::raw(chunked(json), "application/json");
        chunks.withHeader("Transfer-Encoding", "chunked");
        chunks.length = Length::Missing;
        QTest::newRow("chunked") << chunks;
        // Transfer-Encoding overrides Content-Length.
        chunks.length = Length::Overstated;
        QTest::newRow("chunked, with a larger Content-Length") << chunks;
        HttpServer::Reply huge = chunks;
        huge.length = Length::Missing;
        // Read as a size this would be refused at once as over 16 MB. The row passes only if the
        // size check leaves the header aside for a chunked reply.
        huge.withHeader("Content-Length", "99999999999");
        QTest::newRow("chunked, with a Content-Length past the limit") << huge;
        // Compressed first, then framed, so the client has to undo the chunks before the gzip.
        HttpServer::Reply both = coded("gzip", chunked(compressed(json, Coding::gzip)));
        both.withHeader("Transfer-Encoding", "chunked");
        both.length = Length::Overstated;
        QTest::newRow("chunked gzip, with a larger Content-Length") << both;
    }
    void codedReplies()
    {
        QFETCH(HttpServer::Reply, reply);
        HttpServer server;
        QVERIFY(server.listen());
        server.setReply("GET", "/api/thing", reply);
        auto client = makeClient(server.baseUrl());
        const HTTPRequest request = awaitTask(client->request(ServerClient::Method::Get, { "api", "thing" }));
        QByteArray body;
        // A failure is caught here so that the test's output names the network error instead of
        // reporting just an uncaught exception.
        try {
            body = awaitTask(client->perform(request));
        } catch (...) {
            QFAIL(qPrintable(describeNetworkError(std::current_exception())));
        }
        QCOMPARE(body, sessionsJSON());
        // These two codings are what the client offers. Replies in br are refused in the table
        // above for the same reason.
        QCOMPARE(server.lastRequest().header("Accept-Encoding"), QByteArray("gzip, deflate"));
    }

    // A reply streamed without end as fast as the socket takes it is given
    // up at the size limit: what the server could send before the client
    // stopped reading stays near the limit, nowhere near what it would send.
    void endlessReplyIsCutAtTheLimit()
    {
        EndlessChunkedServer server;
        server.start();
        // The thread needs a moment to start listening. Until then the port reads 0, which would
        // give an unusable address.
        QVERIFY(QTest::qWaitFor([&] { return server.port() != 0; }, 5000));
        auto client = makeClient(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Request failed: NetworkError -1103 "));
        const auto failure = failureOf(client->sessions());
        QCOMPARE(errorAs<ServerError>(failure), ServerError::replyTooLarge(16 * 1024 * 1024));
        QVERIFY(QTest::qWaitFor([&] { return server.ended(); }, 10'000));
        // 48 MB is three times the limit. The slack is for what the server counts but the client
        // never reads: up to about 1 MB in the server's own buffer, plus what the system's socket
        // buffers hold.
        QVERIFY2(server.written() < 48 * 1024 * 1024, qPrintable(QString::number(server.written())));
    }

    void unreadableReplyTexts()
    {
        QCOMPARE(
            ServerError::unreadableReply().userFacingMessage(), QStringLiteral("The server sent an unreadable reply"));
        // The limit is given in bytes and shown in units of 1024 × 1024, hence a round 16 MB.
        QCOMPARE(ServerError::replyTooLarge(16 * 1024 * 1024).userFacingMessage(),
            QStringLiteral("The server's reply is larger than 16 MB, more than the app reads."));
    }

    // A server's error text is shown and logged as it reads: its hidden
    // characters as marks, then what shows cut to the cap (a page of
    // zero-width characters came out many times the cap).
    void errorTextsAreMarkedAndCut_data()
    {
        // Each row gives the server's raw text and the text expected on screen and in the log. The
        // cut comes after the marking, so the cap applies to the marks and not to the characters
        // behind them.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a page of text")
            << QString(5000, u'w') << QString(ServerError::kMaxMessageLength, u'w') + QChar(0x2026);
        // A run of one hidden character shows as one mark with its count.
        QTest::newRow("a page of zero-width spaces")
            << QString(5000, QChar(0x200B)) << QStringLiteral("⟨U+200B × 5,000⟩");
        // Builds the expected text from whole marks of 8 characters each. A mark is added only if
        // it fits, so the cut falls between marks; a cap of 100, say, would hold 12 of them, 96
        // characters.
        QString mixed;
        for (int i = 0; mixed.size() + 8 <= ServerError::kMaxMessageLength; ++i)
            mixed += i % 2 ? QStringLiteral("⟨U+200C⟩") : QStringLiteral("⟨U+200B⟩");
        // The two characters alternate, so there is no run to fold into one mark with a count.
        QTest::newRow("a page of zero-width characters")
            << QStringLiteral("\u200B\u200C").repeated(2500) << mixed + QChar(0x2026);
        // U+202E turns the reading direction, so what follows would show reversed and the name
        // would seem to end in txt. The mark keeps it in its true order.
        QTest::newRow("an override") << QStringLiteral("ok \u202Etxt.exe") << QStringLiteral("ok ⟨U+202E⟩txt.exe");
    }
    void errorTextsAreMarkedAndCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        HttpServer server;
        QVERIFY(server.listen());
        server.setReply("GET", "/api/thing", HttpServer::Reply::error(409, text));
        auto client = makeClient(server.baseUrl());
        QTest::ignoreMessage(QtCriticalMsg, qPrintable("HTTP 409: " + shown));
        const HTTPRequest request = awaitTask(client->request(ServerClient::Method::Get, { "api", "thing" }));
        const auto error = errorAs<ServerError>(failureOf(client->perform(request)));
        QCOMPARE(error->userFacingMessage(), shown);
        // The one character over the cap is the ellipsis that shows the text was cut.
        QVERIFY(error->userFacingMessage().size() <= ServerError::kMaxMessageLength + 1);
    }

    // A caller that gives up ends the call at once, without waiting for the
    // time limit, and gets no late answer.
    void cancelling()
    {
        HttpServer server;
        QVERIFY(server.listen());
        server.setReply("GET", "/api/slow", HttpServer::Reply::hold());
        server.setReply("GET", "/api/fast", HttpServer::Reply::empty());
        auto client = makeClient(server.baseUrl());
        const qint64 before = m_clock.monotonicMs();
        HTTPRequest request = awaitTask(client->request(ServerClient::Method::Get, { "api", "slow" }));
        request.cancellation = Cancellation::make();
        auto task = client->perform(request);
        // Waits until the server has the request, so that the cancel below hits a call in flight
        // and not one still being sent.
        QVERIFY(HttpServer::waitFor([&] { return server.requests().size() == 1; }));
        request.cancellation->cancel();
        QVERIFY(errorAs<CancelledError>(failureOf(std::move(task))));
        // The virtual clock has not moved, so it was the cancel that ended the call and not the
        // time limit.
        QCOMPARE(m_clock.monotonicMs(), before);

        // Cancelled before it starts: nothing is sent.
        HTTPRequest early = awaitTask(client->request(ServerClient::Method::Get, { "api", "fast" }));
        early.cancellation = Cancellation::make();
        early.cancellation->cancel();
        QVERIFY(errorAs<CancelledError>(failureOf(client->perform(early))));
        // Still the one request from the first half; the second never reached the server.
        QCOMPARE(server.requests().size(), 1);
    }

    void unreachableAndTimeout()
    {
        // Nothing listens: a closed port.
        quint16 closedPort = 0;
        {
            // Listening makes the system pick a free port. The probe closes at the end of this
            // block, so the number is then one where nothing listens.
            HttpServer probe;
            QVERIFY(probe.listen());
            closedPort = probe.port();
        }
        auto client = makeClient(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Request failed: NetworkError -1004 "));
        auto request = awaitTask(client->request(ServerClient::Method::Get, { "api", "sessions" }));
        QCOMPARE(errorAs<ServerError>(failureOf(client->perform(request))), ServerError::unreachable());

        // A server that never answers: the 15 s limit runs out in virtual time.
        HttpServer server;
        QVERIFY(server.listen());
        server.setReply("GET", "/api/sessions", HttpServer::Reply::hold());
        auto slowClient = makeClient(server.baseUrl());
        request = awaitTask(slowClient->request(ServerClient::Method::Get, { "api", "sessions" }));
        auto task = slowClient->perform(request);
        // The request must be with the server before the clock moves, so that the limit is already
        // counting when time is advanced.
        QVERIFY(HttpServer::waitFor([&] { return server.requests().size() == 1; }));
        // One millisecond short of 15,000 the call must still be open, and the next one must end
        // it. This pins the limit exactly.
        m_clock.advance(14'999);
        QVERIFY(!task.isReady());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Request failed: NetworkError -1001 "));
        m_clock.advance(1);
        QCOMPARE(errorAs<ServerError>(failureOf(std::move(task))), ServerError::unreachable());
    }

    void compactTransportHasLongerLimit()
    {
        HttpServer server;
        QVERIFY(server.listen());
        server.setReply("POST", "/api/slow", HttpServer::Reply::hold());
        auto client = makeClient(server.baseUrl());
        auto request = awaitTask(client->request(ServerClient::Method::Post, { "api", "slow" }));
        // The second argument chooses the transport for this one call, and the time limit comes
        // with it.
        auto task = client->perform(request, &client->compactTransport());
        QVERIFY(HttpServer::waitFor([&] { return server.requests().size() == 1; }));
        // The ordinary request cap does not apply: the transport's 300 s do.
        m_clock.advance(60'000);
        // Lets anything already queued be delivered first, so that a call which had timed out
        // early would be seen as finished by the next line.
        QCoreApplication::processEvents();
        QVERIFY(!task.isReady());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Request failed: NetworkError -1001 "));
        // 60,000 and 240,000 make the full 300,000 ms of the compact transport.
        m_clock.advance(240'000);
        QCOMPARE(errorAs<ServerError>(failureOf(std::move(task))), ServerError::unreachable());
        // The cast holds because makeClient() uses createDirect(), whose transports are of this
        // type.
        QCOMPARE(static_cast<DirectHTTPTransport &>(client->compactTransport()).timeoutMs(), 300'000);
    }

    void gateRefusesWithoutSending()
    {
        HttpServer server;
        QVERIFY(server.listen());
        // Built by hand because makeClient() does not set allowsToken. With the hook answering
        // false, perform() must fail before the server sees anything.
        ServerClient::Hooks hooks;
        hooks.allowsToken = [](QUrl) -> QCoro::Task<bool> { co_return false; };
        auto client = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, hooks, m_clock);
        const auto request = awaitTask(client->request(ServerClient::Method::Get, { "api", "sessions" }));
        const auto error = failureOf(client->perform(request));
        // The caller gets a plain NetworkError here, not the ServerError that a failed connection
        // gives in unreachableAndTimeout().
        QVERIFY(isNetworkError(error, NetworkError::CannotConnectToHost));
        QCOMPARE(server.requests().size(), 0);
    }

    // The token goes over https, or over plain http only to this machine,
    // wherever the address came from.
    void tokenNeverInTheClear_data()
    {
        // These rows only build a request and never perform it, so no connection is made and the
        // hosts need not exist.
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("refused");
        QTest::newRow("http elsewhere") << "http://192.0.2.7:13220" << true << true;
        // The name merely begins with localhost. The whole host has to match, not its start.
        QTest::newRow("http to a name") << "http://localhost.example.com" << true << true;
        // With no token there is nothing to protect, so plain http is allowed.
        QTest::newRow("http elsewhere, no token") << "http://192.0.2.7:13220" << false << false;
        QTest::newRow("https elsewhere") << "https://192.0.2.7" << true << false;
        QTest::newRow("http localhost") << "http://LocalHost:13220" << true << false;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:13220" << true << false;
        QTest::newRow("http 127.1.2.3") << "http://127.1.2.3" << true << false;
        QTest::newRow("http ::1") << "http://[::1]:13220" << true << false;
    }
    void tokenNeverInTheClear()
    {
        QFETCH(QString, base);
        QFETCH(bool, withToken);
        QFETCH(bool, refused);
        auto client = makeClient(QUrl(base), withToken ? std::optional<QString>("t0k") : std::nullopt);
        // The refusal comes from request(), while the request is being built, so a token never
        // gets into one bound for a refused address.
        const auto error = failureOf(client->request(ServerClient::Method::Get, { "api", "sessions" }));
        QCOMPARE(isNetworkError(error, NetworkError::SecureConnectionRequired), refused);
        if (refused) {
            // The message must tell the user which host was refused, but it may not repeat the
            // token, as it can end up on screen or in a log.
            QVERIFY(userFacingMessage(error).contains(QUrl(base).host()));
            QVERIFY(!userFacingMessage(error).contains("t0k"));
        } else {
            QVERIFY(!error);
        }
    }

    void unpairedTransport()
    {
        int calls = 0;
        ServerClient::Hooks hooks;
        hooks.onUnauthorized = [&calls](QUrl) { ++calls; };
        // One transport object fills both roles. It answers by itself with a 401, so the client's
        // usual handling of that status yields the pairing text without any traffic.
        auto unpaired = std::make_shared<UnpairedRelayTransport>();
        auto client = ServerClient::create(QUrl("https://room.relay.invalid"), unpaired, unpaired, hooks);
        const QString notPaired = QStringLiteral("This device is not paired with the server. Open Settings > Pairing.");
        for (auto *transport : { &client->transport(), &client->compactTransport() }) {
            const auto request = awaitTask(client->request(ServerClient::Method::Get, { "api", "devices" }));
            QTest::ignoreMessage(QtCriticalMsg, qPrintable("HTTP 401: " + notPaired));
            const auto error = errorAs<ServerError>(failureOf(client->perform(request, transport)));
            QCOMPARE(error, ServerError::http(401, "device not paired"));
            QCOMPARE(error->userFacingMessage(), notPaired);
        }
        // One call for each pass of the loop: the unauthorized hook works for both transports.
        QCOMPARE(calls, 2);

        // Asks the transport directly, past the client, to check the made-up reply itself. It
        // needs nothing from the request, so an empty one will do.
        const HTTPReply reply = awaitTask(unpaired->data(HTTPRequest {}));
        QCOMPARE(reply.response.status, 401);
        QCOMPARE(reply.response.httpVersion, QByteArray("HTTP/1.1"));
        QCOMPARE(reply.response.url.host().endsWith(".invalid"), true);
        QCOMPARE(reply.response.headers, HTTPHeaders({ { "content-type", "application/json" } }));
        QCOMPARE(reply.data, QByteArray(R"({"error":"device not paired"})"));
    }

    // The rows sit on the edges of the server error range: 500 and 599 get the fixed text, while
    // 499 and 600 keep their own.
    void serverErrorTexts_data()
    {
        QTest::addColumn<ServerError>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("401") << ServerError::http(401, "x")
                             << "This device is not paired with the server. Open Settings > Pairing.";
        QTest::newRow("500") << ServerError::http(500, "x") << "The server had a problem (500). Try again.";
        QTest::newRow("599") << ServerError::http(599, "x") << "The server had a problem (599). Try again.";
        QTest::newRow("499") << ServerError::http(499, "own text") << "own text";
        QTest::newRow("600") << ServerError::http(600, "own text") << "own text";
        QTest::newRow("unreachable") << ServerError::unreachable()
                                     << "Can't reach the server. Check that it runs on the computer and the address in "
                                        "Settings, then try again.";
    }

    void serverErrorTexts()
    {
        QFETCH(ServerError, error);
        QFETCH(QString, text);
        QCOMPARE(error.userFacingMessage(), text);
        // what() must give the same text in UTF-8, so that code which knows only std::exception
        // shows the same words.
        QCOMPARE(QString::fromUtf8(error.what()), text);
        QCOMPARE(userFacingMessage(std::make_exception_ptr(error)), text);
    }

    void failureBanners_data()
    {
        // The error column is used only for kind 0. The other kinds fill it with unreachable()
        // because each row needs a value in every column.
        QTest::addColumn<int>("kind"); // 0 server error, 1 network error, 2 other, 3 a refused id
        QTest::addColumn<ServerError>("error");
        QTest::addColumn<QString>("banner");
        // The hint brings its own full stop, so the text before it loses its closing punctuation:
        // "Session not found." becomes "Session not found" and then the hint.
        const QString hint = QStringLiteral(". Check that the server runs on the computer, then try again.");
        QTest::newRow("404 full stop") << 0 << ServerError::http(404, "Session not found.")
                                       << "Could not restore: Session not found" + hint;
        // This text already says what to do, so the hint is not added. The same goes for the 401
        // and unreachable rows.
        QTest::newRow("503") << 0 << ServerError::http(503, "busy")
                             << "Could not restore: The server had a problem (503). Try again.";
        QTest::newRow("401") << 0 << ServerError::http(401, "x")
                             << "Could not restore: This device is not paired with the server. Open Settings > "
                                "Pairing.";
        // A 410 is final, so trying again is not suggested and the server's text keeps its
        // exclamation mark.
        QTest::newRow("410 kept") << 0 << ServerError::http(410, "Gone for good!")
                                  << "Could not restore: Gone for good!";
        QTest::newRow("unreachable") << 0 << ServerError::unreachable()
                                     << "Could not restore: Can't reach the server. Check that it runs on the computer "
                                        "and the address in Settings, then try again.";
        // Spaces, line ends and punctuation go from both ends, so " ?Busy!\n" leaves "Busy".
        QTest::newRow("409 trims both ends")
            << 0 << ServerError::http(409, " ?Busy!\n") << "Could not restore: Busy" + hint;
        QTest::newRow("network error") << 1 << ServerError::unreachable()
                                       << "Could not restore: The request timed out" + hint;
        QTest::newRow("other error") << 2 << ServerError::unreachable() << "Could not restore: odd" + hint;
        // The message for a refused id is a whole sentence and gets no hint, as another try with
        // the same id would fail again.
        QTest::newRow("refused id") << 3 << ServerError::unreachable()
                                    << QStringLiteral("Could not restore: The id \u201c..\u201d is not valid.");
    }

    void failureBanners()
    {
        QFETCH(int, kind);
        QFETCH(ServerError, error);
        QFETCH(QString, banner);
        // The exceptions are made here from the kind number, as they have different types and one
        // typed column could not hold them all.
        std::exception_ptr thrown = kind == 0 ? std::make_exception_ptr(error)
            : kind == 1                       ? std::make_exception_ptr(NetworkError(NetworkError::TimedOut))
            : kind == 2                       ? std::make_exception_ptr(std::runtime_error("odd."))
                                              : std::make_exception_ptr(NetworkError::invalidID(QStringLiteral("..")));
        QCOMPARE(failureBanner(QStringLiteral("restore"), thrown), banner);
    }
};

HALVERY_TEST(HttpClientTest);
HALVERY_TEST_MAIN()
#include "tst_httpclient.moc"
