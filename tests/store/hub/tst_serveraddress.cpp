/*
 * Tests how typed text becomes a server URL: parsing, candidate ports, choosing among them by
 * probe, and the health request the real probe relies on. Parsing yields either an exact URL, used
 * as it stands, or a host alone, which is tried on a list of ports. The describe() helpers turn
 * both kinds of result into text so that tables can state them in one column. Probes are either
 * coroutine lambdas or real requests to loopback servers, and timeouts run on a VirtualClock that
 * moves only when a test advances it.
 */
#include "net/ServerAddressInput.h"
#include "net/ServerEntry.h"
#include "net/api/ServerHealthSummary.h"
#include "store/hub/ServerLight.h"
#include "store/hub/TailnetAddress.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestMain.h"

#include <QCoro/QCoroTask>

using namespace halvery;
using namespace halvery::test;

namespace {
// Prefixes the text with the kind of result, so a row fails if the right host comes back as the
// wrong kind: "exact" plus the URL, "host" plus scheme and host, or "none" for refused input.
QString describe(const std::optional<ServerAddressInput> &input)
{
    if (!input)
        return QStringLiteral("none");
    if (const auto *exact = std::get_if<ServerAddressInput::Exact>(&input->value))
        return QStringLiteral("exact ") + absoluteString(exact->url);
    const auto &host = std::get<ServerAddressInput::HostOnly>(input->value);
    return QStringLiteral("host ") + host.scheme + u' ' + host.host;
}

// A resolution is either the chosen URL or an error; the error is shown by the sentence
// nothingAnsweredText() makes of it.
QString describe(const ServerAddressInput::Resolution &resolution)
{
    if (const auto *url = std::get_if<QUrl>(&resolution))
        return absoluteString(*url);
    return nothingAnsweredText(std::get<ServerAddressError>(resolution));
}
} // namespace

class ServerAddressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare host name") << "mac-studio"
                                        << "host https mac-studio";
        QTest::newRow("loopback name, spaces") << "  localhost \n"
                                               << "host http localhost";
        QTest::newRow("loopback name in capitals with port") << "LOCALHOST:13220"
                                                             << "exact http://localhost:13220";
        QTest::newRow("IPv4 loopback with port") << "127.0.0.1:13020"
                                                 << "exact http://127.0.0.1:13020";
        QTest::newRow("private address defaults to https") << "192.168.1.20"
                                                           << "host https 192.168.1.20";
        // Refused because plain http is typed for a host that is not loopback; the row above
        // accepts the same address and gives it https.
        QTest::newRow("plain http to a private address") << "http://192.168.1.20:13220"
                                                         << "none";
        // With a port the user has named one server, so path and query are kept; the next row has
        // no port and loses its path.
        QTest::newRow("https with port keeps the path") << "https://mac.example.com:8443/base?x=1"
                                                        << "exact https://mac.example.com:8443/base?x=1";
        QTest::newRow("https without port drops the path") << "https://mac.example.com/base"
                                                           << "host https mac.example.com";
        QTest::newRow("bracketed IPv6 loopback, no scheme") << "[::1]:13220"
                                                            << "exact https://[::1]:13220";
        QTest::newRow("bracketed IPv6 loopback over http") << "http://[::1]:13220"
                                                           << "exact http://[::1]:13220";
        QTest::newRow("ftp") << "ftp://mac.example.com"
                             << "none";
        QTest::newRow("scheme alone") << "http://"
                                      << "none";
        QTest::newRow("empty") << ""
                               << "none";
        QTest::newRow("spaces") << "   "
                                << "none";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(describe(ServerAddressInput::parse(text)), expected);
    }

    void candidates()
    {
        const auto input = ServerAddressInput::parse(QStringLiteral("mac-studio"));
        const QList<QUrl> urls = input->candidateURLs();
        // One URL per default port, in the order of preference that resolve() follows: 13220
        // before 13020.
        QCOMPARE(urls, (QList<QUrl> { QUrl("https://mac-studio:13220"), QUrl("https://mac-studio:13020") }));
        // Path and query are gone from the candidates as well, since only scheme and host were
        // kept.
        const auto withPath = ServerAddressInput::parse(QStringLiteral("https://mac.example.com/base?q=1"));
        QCOMPARE(withPath->candidateURLs().first(), QUrl("https://mac.example.com:13220"));
    }

    // Ports are joined by commas with "or" before the last: none gives empty text, one stands
    // alone, three read "1, 2 or 3".
    void wording()
    {
        QCOMPARE(joinedPorts({}), QString());
        QCOMPARE(joinedPorts({ 13220 }), QStringLiteral("13220"));
        QCOMPARE(joinedPorts(ServerAddressInput::defaultPorts()), QStringLiteral("13220 or 13020"));
        QCOMPARE(joinedPorts({ 1, 2, 3 }), QStringLiteral("1, 2 or 3"));
        QCOMPARE(probingStatusText(), QStringLiteral("Looking for the server on port 13220 or 13020\u2026"));
    }

    void loopback_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("mixed case name") << "http://LocalHost:13220" << true;
        QTest::newRow("IPv4") << "http://127.0.0.1" << true;
        QTest::newRow("IPv6") << "http://[::1]:13220" << true;
        QTest::newRow("private address") << "https://192.168.1.20:13220" << false;
        // A URL without a host is not loopback, even though a file URL is local.
        QTest::newRow("no host") << "file:///tmp/x" << false;
    }
    void loopback()
    {
        QFETCH(QString, url);
        QFETCH(bool, loopback);
        QCOMPARE(TailnetAddress::isLoopback(QUrl(url)), loopback);
    }

    // The order of the candidates decides, not which answered first.
    void resolveOrder_data()
    {
        QTest::addColumn<QList<int>>("answering");
        QTest::addColumn<QString>("expected");
        // 13020 answers after 10 ms and 13220 after 100 ms, yet 13220 is expected because it comes
        // first in the list.
        QTest::newRow("both, 13020 faster") << QList<int> { 13220, 13020 } << "https://mac-studio:13220";
        QTest::newRow("only 13020") << QList<int> { 13020 } << "https://mac-studio:13020";
        QTest::newRow("neither") << QList<int> {} << "Nothing answered at mac-studio on port 13220 or 13020.";
    }
    void resolveOrder()
    {
        QFETCH(QList<int>, answering);
        QFETCH(QString, expected);
        VirtualClock clock;
        int asked = 0;
        // The captures of a coroutine lambda live in the lambda object, so it is a named local
        // that outlives the task rather than a temporary.
        auto answers = [&](QUrl url) -> QCoro::Task<bool> {
            ++asked;
            co_await sleep(clock, url.port() == 13020 ? 10 : 100);
            co_return answering.contains(url.port());
        };
        auto task = ServerAddressInput::resolve(*ServerAddressInput::parse(QStringLiteral("mac-studio")), answers);
        // Tasks run at once up to their first suspension, the sleep in the probe. Probing one port
        // after the other would show 1 here.
        QCOMPARE(asked, 2); // both probes are under way at once
        // Enough for the slower probe only because both sleeps began at 0; in sequence they would
        // need 110 ms.
        clock.advance(100);
        QCOMPARE(describe(QCoro::waitFor(std::move(task))), expected);
    }

    // An exact address is returned without being probed, so a probe that would answer false
    // neither runs nor blocks it.
    void resolveExactSendsNothing()
    {
        int asked = 0;
        auto answers = [&](QUrl) -> QCoro::Task<bool> {
            ++asked;
            co_return false;
        };
        const auto input = *ServerAddressInput::parse(QStringLiteral("https://mac.example.com:8443"));
        QCOMPARE(describe(QCoro::waitFor(ServerAddressInput::resolve(input, answers))),
            QStringLiteral("https://mac.example.com:8443"));
        QCOMPARE(asked, 0);
    }

    // A summary needs status 200 exactly and an "ok" field. "ok": false still gives a summary,
    // while an object without the field gives none.
    void healthFetch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ok with platform") << 200 << QByteArray("{\"ok\":true,\"platform\":\"linux\"}") << "ok linux";
        QTest::newRow("ok only") << 200 << QByteArray("{\"ok\":true}") << "ok -";
        QTest::newRow("not ok") << 200 << QByteArray("{\"ok\":false}") << "not ok -";
        QTest::newRow("empty object") << 200 << QByteArray("{}") << "none";
        QTest::newRow("status 201") << 201 << QByteArray("{\"ok\":true}") << "none";
        QTest::newRow("status 500") << 500 << QByteArray("{\"ok\":true}") << "none";
        // Probes go to typed addresses: a reply over 1 MiB is not read.
        QTest::newRow("over 1 MiB") << 200 << ("{\"ok\":true,\"x\":\"" + QByteArray(1024 * 1024, 'x') + "\"}")
                                    << "none";
    }
    void healthFetch()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        LoopbackHttpServer server;
        server.reply("GET", QStringLiteral("/api/health"), CannedReply::json(body, status));
        // Never advanced, so the 4000 ms limit cannot expire however slow the machine is.
        VirtualClock clock;
        const auto summary = QCoro::waitFor(ServerHealthSummary::fetch(server.baseURL(), 4000, clock));
        // "-" stands for a reply without a platform, which keeps it apart from an empty platform
        // name.
        const QString got = !summary ? QStringLiteral("none")
                                     : QString(summary->ok ? "ok " : "not ok ") + summary->platform.value_or("-");
        QCOMPARE(got, expected);
    }

    void healthFetchTimesOutInVirtualTime()
    {
        LoopbackHttpServer server;
        server.reply("GET", QStringLiteral("/api/health"), CannedReply::held());
        VirtualClock clock;
        auto task = ServerHealthSummary::fetch(server.baseURL(), ServerAddressInput::kProbeTimeoutMs, clock);
        // The request travels in real time, so the test waits for it to arrive before it moves the
        // virtual clock.
        QTRY_COMPARE(server.count(QStringLiteral("/api/health")), 1);
        // Checks the limit from both sides: still pending one millisecond before it, finished with
        // no summary once it is reached.
        clock.advance(ServerAddressInput::kProbeTimeoutMs - 1);
        QVERIFY(!task.isReady());
        clock.advance(1);
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    // The real probe against two loopback servers standing in for the two
    // default ports; a server that says ok false, or a closed port, does not
    // count as answering.
    void probePorts_data()
    {
        // An empty body in these columns stands for a closed port; any other body is served as the
        // health reply.
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("winner"); // 0, 1, or -1 for nothing
        QTest::newRow("both answer") << QByteArray("{\"ok\":true}") << QByteArray("{\"ok\":true}") << 0;
        QTest::newRow("first says not ok") << QByteArray("{\"ok\":false}") << QByteArray("{\"ok\":true}") << 1;
        QTest::newRow("first closed") << QByteArray() << QByteArray("{\"ok\":true}") << 1;
        QTest::newRow("neither") << QByteArray() << QByteArray("{\"ok\":false}") << -1;
    }
    void probePorts()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, winner);
        LoopbackHttpServer a, b;
        QList<int> ports;
        // The pairs hold pointers, so the replies are set on a and b themselves and the servers
        // stay alive after the loop.
        for (auto [server, body] : { std::pair { &a, first }, std::pair { &b, second } }) {
            if (body.isEmpty()) {
                ports.append(closedLoopbackPort());
            } else {
                server->reply("GET", QStringLiteral("/api/health"), CannedReply::json(body));
                // Ports are appended in server order, so winner can index this list directly.
                ports.append(server->port());
            }
        }
        VirtualClock clock;
        // Typed without a port, so the input is a host alone and the ports passed to resolve() are
        // tried instead of the default ones.
        const auto input = *ServerAddressInput::parse(QStringLiteral("127.0.0.1"));
        const auto result
            = QCoro::waitFor(ServerAddressInput::resolve(input, ServerAddressInput::healthProbe(clock), ports));
        if (winner < 0) {
            // The error carries the host and every port tried, in order, which is what the
            // sentence for the user is built from.
            QCOMPARE(std::get<ServerAddressError>(result), (ServerAddressError { QStringLiteral("127.0.0.1"), ports }));
        } else {
            QCOMPARE(std::get<QUrl>(result), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(ports[winner])));
        }
    }

    // Online needs the first flag true, the second false and the link online. With the link
    // online, either flag the other way gives NotPaired; while it is still connecting the light is
    // Offline.
    void light()
    {
        QCOMPARE(serverLight(true, false, SocketLink::Connecting), ServerLight::Offline);
        QCOMPARE(serverLight(true, true, SocketLink::Online), ServerLight::NotPaired);
        QCOMPARE(serverLight(false, false, SocketLink::Online), ServerLight::NotPaired);
        QCOMPARE(serverLight(true, false, SocketLink::Online), ServerLight::Online);
    }
};

HALVERY_TEST(ServerAddressTest);

#include "tst_serveraddress.moc"
