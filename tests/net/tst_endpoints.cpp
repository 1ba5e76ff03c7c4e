// Every endpoint of the HTTP client against the test session server: method,
// byte-exact target, body and content type sent, and the reply decoded.

#include "net/NetworkError.h"
#include "net/api/ServerClient.h"
#include "net/http/DirectHTTPTransport.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include "NetTestUtil.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>

using namespace halvery;
using namespace halvery::test;
using EndpointServer = TestSessionServer;

class EndpointsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endpoints_data();
    void endpoints();
    void decodingFailures_data();
    void decodingFailures();
    void mediaVersions_data();
    void mediaVersions();
    void mediaFailureStillFails();
    void missingWorkspace();
    void idsThatAreNotOneSegmentAreRefused_data();
    void idsThatAreNotOneSegmentAreRefused();
};

namespace {

template <typename T> QString summary(const T &value)
{
    return QString::fromUtf8(wire::encodeJson(value));
}
QString summary(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}
QString summary(const QString &text)
{
    return text;
}
QString summary(qint64 n)
{
    return QString::number(n);
}
QString summary(const BoardMediaFetch &fetch)
{
    return fetch.notModified ? QStringLiteral("not modified")
                             : QString::fromUtf8(fetch.data) + u'|' + fetch.version.value_or(QStringLiteral("-"));
}

using Invoke = QCoro::Task<QString> (*)(ServerClient &);

struct EndpointCase
{
    const char *name;
    QByteArray method;
    QByteArray target;
    QByteArray body; // expected request body; JSON compared as JSON
    QByteArray contentType; // expected "Content-Type", empty for none
    EndpointServer::Reply reply;
    Invoke invoke;
    QByteArray result; // expected summary; JSON compared as JSON
    bool compact = false;
};

const QByteArray kSession = R"({"id":"s1","sessionId":"agent-1","cwd":"/p","title":"","status":"idle","model":"opus",)"
                            R"("permissionMode":"default","createdAt":1,"updatedAt":2})";
const QByteArray kRun = R"({"id":"c1","sessionId":"s1","command":"make","status":"running","startedAt":1,)"
                        R"("output":"","truncated":false})";
const QByteArray kRoutineRun = R"({"at":1,"trigger":"schedule","result":"ran","stdoutHead":"go","stderrHead":""})";
const QByteArray kRoutine = R"({"id":"r/1","name":"N","folder":"/p","path":"/p/r.md","schedule":"0 3 * * *",)"
                            R"("scheduleText":"daily","enabled":false})";
const QByteArray kFolder = R"({"path":"/a b","name":"a b","isGitRepo":true})";
const QByteArray kPeers = R"({"outbound":[],"inbound":[]})";
const QByteArray kProxy = R"({"enabled":true,"baseUrl":"http://p","startCommand":"","agentsFile":""})";

EndpointServer::Reply json(const QByteArray &text, int status = 200)
{
    return EndpointServer::Reply::raw(text, "application/json", status);
}

const QList<EndpointCase> &cases()
{
    static const QList<EndpointCase> list {
        // ---- sessions
        { "sessions", "GET", "/api/sessions", {}, {}, json("[" + kSession + "]"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.sessions()); },
            "[" + kSession + "]" },
        { "search", "GET", "/api/search?limit=20&q=a%26b", {}, {}, json(R"({"query":"a&b","sessions":[]})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.search("a&b", 20, nullptr)); },
            R"({"query":"a&b","sessions":[]})" },
        { "search 404 is empty", "GET", "/api/search?limit=5&q=x%20y", {}, {},
            EndpointServer::Reply::error(404, "nope"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.search("x y", 5, nullptr)); },
            R"({"query":"x y","sessions":[]})" },
        { "start long form", "POST", "/api/sessions",
            R"({"cwd":"/p","model":"opus","permissionMode":"plan","effort":"high","id":"new"})", "application/json",
            json(kSession),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_return summary(co_await c.start("/p", std::nullopt, QStringLiteral("opus"), PermissionMode::plan,
                    EffortLevel::high, std::nullopt, QStringLiteral("new")));
            },
            kSession },
        { "start with prompt", "POST", "/api/sessions", R"({"cwd":"/p","prompt":"hi"})", "application/json",
            json(kSession),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_return summary(co_await c.start("/p", QStringLiteral("hi"), std::nullopt));
            },
            kSession },
        { "archive, slash in id, non-JSON reply", "POST", "/api/sessions/a%2Fb/archive", {}, {},
            EndpointServer::Reply::raw("ok", "text/plain"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_await c.archive("a/b");
                co_return "done";
            },
            "done" },
        { "unarchive", "POST", "/api/sessions/s1/unarchive", {}, {}, EndpointServer::Reply::empty(204),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_await c.unarchive("s1");
                co_return "done";
            },
            "done" },
        { "remove", "DELETE", "/api/sessions/s%201", {}, {}, EndpointServer::Reply::empty(),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_await c.remove("s 1");
                co_return "done";
            },
            "done" },
        { "deleteArchived", "POST", "/api/sessions/delete-archived", {}, {}, json(R"({"removed":0})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.deleteArchived()); }, "0" },
        { "restore", "POST", "/api/sessions/restore", R"({"ids":["a","b","c"]})", "application/json",
            json(R"({"restored":2})"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                const QStringList ids { "a", "b", "c" };
                co_return summary(co_await c.restore(ids));
            },
            "2" },
        { "removeFolderFromSidebar", "POST", "/api/sidebar/remove-folder", R"({"cwd":"/p"})", "application/json",
            EndpointServer::Reply::empty(),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_await c.removeFolderFromSidebar("/p");
                co_return "done";
            },
            "done" },
        { "imageData", "GET", "/api/images/i1", {}, {}, EndpointServer::Reply::raw("png-bytes", "image/png"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.imageData("i1")); },
            "png-bytes" },
        { "uploadFile", "POST", "/api/uploads?name=a%20b%26c.pdf", QByteArray("%PDF\0\x01raw", 9),
            "application/octet-stream", json(R"({"id":"u","name":"a b&c.pdf","size":9})"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_return summary(co_await c.uploadFile("a b&c.pdf", QByteArray("%PDF\0\x01raw", 9)));
            },
            R"({"id":"u","name":"a b&c.pdf","size":9})" },
        { "recentFolders", "GET", "/api/folders/recent", {}, {}, json("[" + kFolder + "]"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.recentFolders()); },
            "[" + kFolder + "]" },
        { "startRun", "POST", "/api/sessions/s1/runs", R"({"command":"make"})", "application/json", json(kRun),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.startRun("s1", "make")); },
            kRun },
        { "stopRun", "POST", "/api/sessions/s1/runs/c1/stop", {}, {}, json(kRun),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.stopRun("s1", "c1")); }, kRun },
        { "routineRuns", "GET", "/api/routines/r%2F1/runs", {}, {}, json(R"({"runs":[)" + kRoutineRun + "]}"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.routineRuns("r/1")); },
            "[" + kRoutineRun + "]" },
        { "routineFiles", "GET", "/api/routines/r1/files", {}, {}, json(R"({"files":[]})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.routineFiles("r1")); }, "[]" },
        { "runRoutine", "POST", "/api/routines/r1/run", {}, {}, json(R"({"run":)" + kRoutineRun + "}"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.runRoutine("r1")); },
            kRoutineRun },
        { "setRoutineEnabled", "PUT", "/api/routines/r%2F1", R"({"enabled":false})", "application/json",
            json(R"({"routine":)" + kRoutine + "}"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_return summary(co_await c.setRoutineEnabled("r/1", false));
            },
            kRoutine },
        // ---- pairing, devices, peers, relay
        { "pair", "POST", "/api/pair", R"({"code":"123456","name":"Desk","platform":"mac"})", "application/json",
            json(R"({"token":"t","deviceId":"d"})"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_return summary(co_await c.pair("123456", "Desk", "mac"));
            },
            R"({"token":"t","deviceId":"d"})" },
        { "pairingCode", "POST", "/api/pairing-code", {}, {}, json(R"({"code":"1","expiresAt":5})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.pairingCode()); },
            R"({"code":"1","expiresAt":5})" },
        { "relayStatus", "GET", "/api/relay", {}, {}, json(R"({"enabled":true,"connected":false})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.relayStatus()); },
            R"({"enabled":true,"connected":false})" },
        { "relayPairingOffer", "POST", "/api/relay/pairing-offer", {}, {},
            json(R"({"url":"https://r.example/p#k","expiresAt":1500,"relayConnected":true})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.relayPairingOffer()); },
            R"({"url":"https://r.example/p#k","expiresAt":1500,"relayConnected":true})" },
        { "devices", "GET", "/api/devices", {}, {},
            json(R"([{"id":"d","name":"n","platform":"mac","createdAt":1,"isCurrent":true}])"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.devices()); },
            R"([{"id":"d","name":"n","platform":"mac","createdAt":1,"isCurrent":true}])" },
        { "tailscale", "GET", "/api/tailscale", {}, {}, json(R"({"port":13220})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.tailscale()); },
            R"({"port":13220})" },
        { "setupStatus", "GET", "/api/setup-status", {}, {},
            json(R"({"engine":{"installed":true,"signedIn":false},"relay":{"enabled":false,"connected":false}})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.setupStatus()); },
            R"({"engine":{"installed":true,"signedIn":false},"relay":{"enabled":false,"connected":false}})" },
        { "removeDevice", "DELETE", "/api/devices/d%2F1", {}, {}, EndpointServer::Reply::raw("<html/>", "text/html"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_await c.removeDevice("d/1");
                co_return "done";
            },
            "done" },
        { "peers", "GET", "/api/peers", {}, {}, json(kPeers),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.peers()); }, kPeers },
        { "setPeers", "PUT", "/api/peers", R"({"outbound":[],"self":""})", "application/json", json(kPeers),
            [](ServerClient &c) -> QCoro::Task<QString> {
                const PeersPutBody body;
                co_return summary(co_await c.setPeers(body));
            },
            kPeers },
        { "grantPeer", "POST", "/api/peers/inbound", R"({"serverId":"x","name":"Y"})", "application/json",
            json(R"({"token":"granted"})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.grantPeer("x", "Y")); },
            "granted" },
        { "refusePeer", "POST", "/api/peers/inbound/refuse", R"({"serverId":"x","name":"Y"})", "application/json",
            json(kPeers),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.refusePeer("x", "Y")); },
            kPeers },
        // ---- workspace
        { "folders", "GET", "/api/folders?path=%2FUsers%2Fa%20b%26c", {}, {}, json("[" + kFolder + "]"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_return summary(co_await c.folders("/Users/a b&c", nullptr));
            },
            "[" + kFolder + "]" },
        { "resolveFolder", "GET", "/api/folders/resolve?path=~%2Fp", {}, {}, json(kFolder),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.resolveFolder("~/p")); },
            kFolder },
        { "pastSessions", "GET", "/api/folders/sessions?path=%2Fp", {}, {},
            json(R"([{"sessionId":"x","title":"t","updatedAt":1,"isOpen":false,"isApp":true}])"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.pastSessions("/p")); },
            R"([{"sessionId":"x","title":"t","updatedAt":1,"isOpen":false,"isApp":true}])" },
        { "agents", "GET", "/api/folders/agents?path=%2Fp", {}, {}, json(R"([{"name":"rev","description":"d"}])"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.agents("/p", nullptr)); },
            R"([{"name":"rev","description":"d"}])" },
        { "folderFiles, empty query", "GET", "/api/folders/files?path=%2Fp&query=", {}, {},
            json(R"({"files":[{"path":"a.c","name":"a.c","isDirectory":false}]})"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_return summary(co_await c.folderFiles("/p", "", nullptr));
            },
            R"([{"path":"a.c","name":"a.c","isDirectory":false}])" },
        { "folderLaunchInfo", "GET", "/api/folders/options?path=%2Fp", {}, {}, json(R"({"model":"opus"})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.folderLaunchInfo("/p")); },
            R"({"model":"opus"})" },
        { "openFolder", "POST", "/api/folders/open", R"({"path":"/p","editor":"zed"})", "application/json",
            EndpointServer::Reply::empty(),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_await c.openFolder("/p", "zed");
                co_return "done";
            },
            "done" },
        { "saveFolderOptions", "PUT", "/api/folders/options", R"({"path":"/p","options":{"model":"opus"}})",
            "application/json", EndpointServer::Reply::raw("not json", "text/plain"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                FolderOptions options;
                options.model = QStringLiteral("opus");
                co_await c.saveFolderOptions("/p", options);
                co_return "done";
            },
            "done" },
        { "modelProxy", "GET", "/api/model-proxy", {}, {},
            json(R"({"enabled":true,"baseUrl":"http://p","startCommand":"","agentsFile":null})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.modelProxy()); }, kProxy },
        { "saveModelProxy", "PUT", "/api/model-proxy", kProxy, "application/json", json(kProxy),
            [](ServerClient &c) -> QCoro::Task<QString> {
                const ModelProxySetting setting { true, "http://p", "", "" };
                co_return summary(co_await c.saveModelProxy(setting));
            },
            kProxy },
        { "launchDefaults", "GET", "/api/launch-defaults", {}, {}, json("{}"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.launchDefaults()); }, "{}" },
        { "saveLaunchDefaults", "PUT", "/api/launch-defaults", R"({"permissionMode":"plan"})", "application/json",
            json(R"({"permissionMode":"plan"})"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                const LaunchDefaultsSetting setting { PermissionMode::plan };
                co_return summary(co_await c.saveLaunchDefaults(setting));
            },
            R"({"permissionMode":"plan"})" },
        { "compactModel", "GET", "/api/compact-model", {}, {}, json(R"({"model":"haiku"})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.compactModel()); }, "haiku" },
        { "saveCompactModel echoes", "PUT", "/api/compact-model", R"({"model":"opus"})", "application/json",
            json(R"({"model":"sonnet"})"),
            [](ServerClient &c) -> QCoro::Task<QString> { co_return summary(co_await c.saveCompactModel("opus")); },
            "sonnet" },
        { "compactSummary without instructions", "POST", "/api/sessions/s1/compact-summary", "{}", "application/json",
            json(R"({"summary":"s","wrapped":"w","costUsd":0.5,"omittedEntries":3,"model":"m"})"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_return summary(co_await c.compactSummary("s1", std::nullopt));
            },
            R"({"summary":"s","wrapped":"w","costUsd":0.5,"omittedEntries":3,"model":"m"})", true },
        { "compactContinue", "POST", "/api/sessions/s1/compact-continue", R"({"instructions":"short"})",
            "application/json", json(R"({"id":"n","costUsd":1,"omittedEntries":0})"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_return summary(co_await c.compactContinue("s1", QStringLiteral("short")));
            },
            R"({"id":"n","costUsd":1,"omittedEntries":0})", true },
        { "workflowAgentChat", "GET", "/api/sessions/s1/workflows/t%2F1/agents/a1/chat", {}, {},
            json(R"({"items":[{"id":"i1","at":1,"kind":"person","text":"x"}]})"),
            [](ServerClient &c) -> QCoro::Task<QString> {
                co_return summary(co_await c.workflowAgentChat("s1", "t/1", "a1"));
            },
            R"([{"id":"i1","at":1,"kind":"person","text":"x"}])" },
    };
    return list;
}

bool sameJsonOrBytes(const QByteArray &actual, const QByteArray &expected)
{
    QJsonParseError e1;
    QJsonParseError e2;
    const auto a = QJsonDocument::fromJson(actual, &e1);
    const auto b = QJsonDocument::fromJson(expected, &e2);
    if (e1.error == QJsonParseError::NoError && e2.error == QJsonParseError::NoError) {
        return wire::jsonEquals(a.isArray() ? QJsonValue(a.array()) : QJsonValue(a.object()),
            b.isArray() ? QJsonValue(b.array()) : QJsonValue(b.object()));
    }
    return actual == expected;
}

// Counts the calls that pass through it (to tell which transport a call used).
class CountingTransport final : public HTTPTransport
{
public:
    explicit CountingTransport(std::shared_ptr<HTTPTransport> inner)
        : m_inner(std::move(inner))
    {
    }
    QCoro::Task<HTTPReply> data(HTTPRequest request) override
    {
        ++calls;
        return m_inner->data(std::move(request));
    }
    void invalidate() override { m_inner->invalidate(); }
    int calls = 0;

private:
    std::shared_ptr<HTTPTransport> m_inner;
};

} // namespace

void EndpointsTest::endpoints_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases().at(i).name) << i;
}

void EndpointsTest::endpoints()
{
    QFETCH(int, index);
    const EndpointCase &row = cases().at(index);
    EndpointServer server;
    QVERIFY(server.listen());
    server.setToken("tok");
    const QByteArray path = row.target.left(row.target.indexOf('?') < 0 ? row.target.size() : row.target.indexOf('?'));
    server.setReply(row.method, path, row.reply);
    if (row.reply.status == 404)
        QTest::ignoreMessage(QtCriticalMsg, "HTTP 404: nope");

    VirtualClock clock;
    auto ordinary = std::make_shared<CountingTransport>(DirectHTTPTransport::create(15'000, clock));
    auto compaction = std::make_shared<CountingTransport>(DirectHTTPTransport::create(300'000, clock));
    ServerClient::Hooks hooks;
    hooks.token = [](QUrl) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); };
    auto client = ServerClient::create(server.baseUrl(), ordinary, compaction, hooks);

    const QString result = awaitTask(row.invoke(*client));
    QVERIFY2(sameJsonOrBytes(result.toUtf8(), row.result), qPrintable(result));

    QCOMPARE(server.requests().size(), 1);
    const auto seen = server.lastRequest();
    QCOMPARE(seen.method, row.method);
    QCOMPARE(seen.target, row.target);
    QVERIFY2(sameJsonOrBytes(seen.body, row.body), seen.body.constData());
    QCOMPARE(seen.header("Content-Type").value_or(QByteArray()), row.contentType);
    QCOMPARE(seen.header("Accept"), std::optional<QByteArray>("application/json"));
    QCOMPARE(seen.header("Authorization"), std::optional<QByteArray>("Bearer tok"));
    QCOMPARE(compaction->calls, row.compact ? 1 : 0);
    QCOMPARE(ordinary->calls, row.compact ? 0 : 1);
}

void EndpointsTest::decodingFailures_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("grant without token") << 0 << QByteArray(R"({"tokn":"x"})");
    QTest::newRow("chat without items") << 1 << QByteArray(R"({})");
    QTest::newRow("removed as string") << 2 << QByteArray(R"({"removed":"3"})");
    QTest::newRow("offer with bad url") << 3 << QByteArray(R"({"url":"::","expiresAt":1,"relayConnected":true})");
    QTest::newRow("offer expiresAt string")
        << 3 << QByteArray(R"({"url":"https://x","expiresAt":"1","relayConnected":true})");
    QTest::newRow("proxy without baseUrl") << 4 << QByteArray(R"({"enabled":true,"startCommand":""})");
    QTest::newRow("one bad run") << 5 << QByteArray(R"({"runs":[{"at":1}]})");
}

void EndpointsTest::decodingFailures()
{
    QFETCH(int, which);
    QFETCH(QByteArray, reply);
    EndpointServer server;
    QVERIFY(server.listen());
    server.setHandler([reply](const EndpointServer::Request &) { return std::optional(json(reply)); });
    VirtualClock clock;
    auto client = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, clock);
    std::exception_ptr error;
    switch (which) {
    case 0:
        error = failureOf(client->grantPeer("x", "y"));
        break;
    case 1:
        error = failureOf(client->workflowAgentChat("s", "t", "a"));
        break;
    case 2:
        error = failureOf(client->deleteArchived());
        break;
    case 3:
        error = failureOf(client->relayPairingOffer());
        break;
    case 4:
        error = failureOf(client->modelProxy());
        break;
    case 5:
        error = failureOf(client->routineRuns("r"));
        break;
    }
    QVERIFY(errorAs<wire::DecodeError>(error));
}

void EndpointsTest::idsThatAreNotOneSegmentAreRefused_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("id");
    for (const QString &id : { QStringLiteral("."), QStringLiteral(".."), QString() }) {
        const QByteArray shown = id.isEmpty() ? QByteArray("empty") : id.toUtf8();
        QTest::addRow("runs of %s", shown.constData()) << 0 << id;
        QTest::addRow("files of %s", shown.constData()) << 1 << id;
        QTest::addRow("run %s", shown.constData()) << 2 << id;
        QTest::addRow("switch %s", shown.constData()) << 3 << id;
    }
}

// A routine id from the server that is not one plain path segment never
// reaches a request: "GET /api/routines/../runs" would ask for another thing.
void EndpointsTest::idsThatAreNotOneSegmentAreRefused()
{
    QFETCH(int, which);
    QFETCH(QString, id);
    EndpointServer server;
    QVERIFY(server.listen());
    server.setHandler([](const EndpointServer::Request &) { return std::optional(json(R"({"runs":[],"files":[]})")); });
    VirtualClock clock;
    auto client = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, clock);
    std::exception_ptr error;
    switch (which) {
    case 0:
        error = failureOf(client->routineRuns(id));
        break;
    case 1:
        error = failureOf(client->routineFiles(id));
        break;
    case 2:
        error = failureOf(client->runRoutine(id));
        break;
    case 3:
        error = failureOf(client->setRoutineEnabled(id, true));
        break;
    }
    const std::optional<NetworkError> refused = errorAs<NetworkError>(error);
    QVERIFY(refused);
    QCOMPARE(refused->code(), NetworkError::BadURL);
    QCOMPARE(refused->description(), NetworkError::invalidID(id).description());
    QVERIFY(refused->description().endsWith(QStringLiteral(" is not valid.")));
    QVERIFY(server.requests().isEmpty());
}

void EndpointsTest::mediaVersions_data()
{
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<EndpointServer::Reply>("reply");
    QTest::addColumn<QString>("result");
    QTest::newRow("first fetch with ETag")
        << QVariant() << EndpointServer::Reply::raw("img", "image/png").withHeader("ETag", "\"v2\"") << "img|\"v2\"";
    QTest::newRow("no ETag") << QVariant() << EndpointServer::Reply::raw("img", "image/png") << "img|-";
    QTest::newRow("304") << QVariant("\"v2\"") << EndpointServer::Reply::empty(304) << "not modified";
    QTest::newRow("changed") << QVariant("\"v1\"") << EndpointServer::Reply::raw("new", "image/png").withHeader("ETag", "v3")
                             << "new|v3";
}

void EndpointsTest::mediaVersions()
{
    QFETCH(QVariant, version);
    QFETCH(EndpointServer::Reply, reply);
    QFETCH(QString, result);
    EndpointServer server;
    QVERIFY(server.listen());
    server.setReply("GET", "/api/media", reply);
    VirtualClock clock;
    auto client = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, clock);
    QSignalSpy failures(&RequestFailures::instance(), &RequestFailures::failed);
    const auto fetch = awaitTask(
        client->media("board/a b.png", version.isValid() ? std::optional<QString>(version.toString()) : std::nullopt));
    QCOMPARE(summary(fetch), result);
    QCOMPARE(server.lastRequest().target, QByteArray("/api/media?path=board%2Fa%20b.png"));
    QCOMPARE(server.lastRequest().header("If-None-Match"),
        version.isValid() ? std::optional<QByteArray>(version.toString().toUtf8()) : std::nullopt);
    QCOMPARE(failures.size(), 0);
}

void EndpointsTest::mediaFailureStillFails()
{
    EndpointServer server;
    QVERIFY(server.listen());
    server.setReply("GET", "/api/media", EndpointServer::Reply::error(500, "disk"));
    VirtualClock clock;
    auto client = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, clock);
    QTest::ignoreMessage(QtCriticalMsg, "HTTP 500: The server had a problem (500). Try again.");
    QCOMPARE(errorAs<ServerError>(failureOf(client->media("x", std::nullopt))), ServerError::http(500, "disk"));
}

void EndpointsTest::missingWorkspace()
{
    MissingWorkspaceAPI missing;
    const auto check = [](std::exception_ptr error, const char *message) {
        return errorAs<ServerError>(error) == ServerError::http(404, QString::fromLatin1(message));
    };
    QVERIFY(check(failureOf(missing.folders("/", nullptr)), "Folder browsing is not available"));
    QVERIFY(check(failureOf(missing.saveFolderOptions("/", {})), "Folder options are not available"));
    QVERIFY(check(failureOf(missing.openFolder("/", "zed")), "Opening folders is not available"));
    QVERIFY(check(failureOf(missing.pastSessions("/")), "Past sessions are not available"));
    QVERIFY(check(failureOf(missing.agents("/", nullptr)), "Agents are not available"));
    QVERIFY(check(failureOf(missing.workflowAgentChat("s", "t", "a")), "Workflow transcripts are not available"));
    QVERIFY(check(failureOf(missing.compactContinue("s", {})), "Compact summaries are not available"));
    QVERIFY(check(failureOf(missing.saveCompactModel("m")), "Compact model settings are not available"));
    QVERIFY(check(failureOf(missing.modelProxy()), "Model proxy settings are not available"));
    QVERIFY(check(failureOf(missing.saveLaunchDefaults({})), "Launch defaults are not available"));
}

HALVERY_TEST(EndpointsTest);
#include "tst_endpoints.moc"
