// No secret reaches diagnostics: a session over a live stack with a known
// device token, failing requests and the performance recorder logging
// stalls; the token appears in no perf log line, no report and no log
// output (every category at debug level).

#include "store/hub/HubFixture.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include "net/DeviceToken.h"
#include "store/diagnostics/AppDiagnostics.h"
#include "store/diagnostics/PerfContext.h"
#include "store/diagnostics/PerfLog.h"
#include "store/diagnostics/PerfRecorder.h"
#include "store/hub/LiveConnectionFactory.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// One constant feeds the server, the token store and every search at the end, so what is looked
// for is exactly what the session used.
const QByteArray kSecretToken = QByteArrayLiteral("tok-7f3a9c41e2-SECRET");

// Qt calls the message handler on whichever thread logs, so g_log is only touched under this
// mutex.
QMutex g_logMutex;
QStringList g_log;
QtMessageHandler g_previous = nullptr;

// Records each message, then hands all but debug ones to the earlier handler; with every category
// at debug level, passing those on would flood the test output.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // The inner block releases the lock before g_previous runs, so a slow handler never holds
        // up other threads' logging.
        QMutexLocker lock(&g_logMutex);
        g_log.append(QString::fromLatin1(context.category ? context.category : "") + u' ' + message);
    }
    if (type != QtDebugMsg && g_previous)
        g_previous(type, context, message);
}

// Joins message, tag names and tag values into one string, so a single search covers the whole
// event.
QString eventText(const DiagnosticsEvent &event)
{
    QStringList parts { event.message.value_or(QString()) };
    for (auto it = event.tags.cbegin(); it != event.tags.cend(); ++it)
        parts << it.key() << it.value();
    return parts.join(u' ');
}

} // namespace

class SecretLeakTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokenReachesNoDiagnostics()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        g_previous = qInstallMessageHandler(&capture);
        // Handler and filter rules are process-wide, so they are put back even when a failed
        // QVERIFY returns early. Being declared first, the guard runs last, and messages logged
        // while the objects below are destroyed are still captured.
        const auto restore = qScopeGuard([] {
            qInstallMessageHandler(g_previous);
            QLoggingCategory::setFilterRules(QString());
        });

        TestSessionServer server;
        QVERIFY(server.listen());
        server.setToken(kSecretToken);
        server.setReply("GET", "/api/folders/recent", TestSessionServer::Reply::error(502, "upstream down"));

        // Declared before the recorder, so the directory is removed only after the recorder is
        // gone.
        QTemporaryDir logDir;
        const QString logPath = logDir.filePath(QStringLiteral("perf.jsonl"));
        PerfRecorder::Options options;
        options.stallThresholdMs = 1; // nearly every turn is a stall with its context
        options.frameHooks.canRun = [] { return false; };
        PerfRecorder recorder({}, std::make_unique<PerfLog>(logPath), options);
        recorder.begin();

        auto sdk = std::make_unique<MemoryDiagnosticsSDK>();
        // diagnostics takes over the SDK, so this plain pointer is good only as long as
        // diagnostics lives.
        MemoryDiagnosticsSDK *reports = sdk.get();
        AppDiagnostics diagnostics(std::move(sdk));
        diagnostics.apply(true, QStringLiteral("https://reports.example/1"));
        diagnostics.followRequestFailures();

        HubFixture f;
        // The token is stored before the hub exists, under the account of the same base URL the
        // entry uses, so the connection finds it when it starts.
        await(f.tokens.write(QString::fromLatin1(kSecretToken), DeviceToken::account(server.baseUrl())));
        f.storeList({ f.entry("a", server.baseUrl().toString()) });
        LiveConnectionServices services;
        services.secrets = &f.secrets;
        services.preferences = &f.preferences;
        services.clock = &f.clock;
        services.identity = &f.identity;
        services.snapshotDirectory = [&f](const QString &, bool) { return f.dir.filePath(QStringLiteral("live")); };
        ServerHub::Setup setup = f.setup();
        setup.makeConnection = LiveConnectionFactory::factory(services);
        ServerHub hub(setup);
        ServerConnection *a = hub.connections().first();

        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));
        server.sendText(R"({"type":"hello","serverVersion":"1","sdkVersion":"1","serverId":"srv-leak"})");
        QVERIFY(TestSessionServer::waitFor([&] { return a->store().connection().isOnline(); }));
        // A set value is the failure; it comes from the 502 reply configured above.
        const std::optional<QString> failure = await(a->store().refreshRecentFolders());
        QVERIFY(failure);
        QTRY_COMPARE(reports->sent.size(), 1);
        // Proves the token really was in play; without this the searches below could pass on a
        // session that never used it.
        QCOMPARE(server.lastRequest().header("Authorization"), std::optional<QByteArray>("Bearer " + kSecretToken));

        // A stall with the live messages among its actions.
        QElapsedTimer spin;
        spin.start();
        // Blocks the event loop until 20 ms after spin.start(), well over the 1 ms threshold.
        QTimer::singleShot(0, this, [&] {
            while (spin.elapsed() < 20) { }
        });
        // Flushes before each read, since entries still held in memory would not be in the file.
        const auto logged = [&] {
            recorder.log().flush();
            QFile file(logPath);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"in hello\"");
        };
        QTRY_VERIFY(logged());
        hub.remove("a");
        // Waits for the teardown too, so that the final flush covers what it logged.
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 0; }));
        recorder.log().flush();

        QFile file(logPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray perf = file.readAll();
        // An empty log would make the next check pass without testing anything.
        QVERIFY(!perf.isEmpty());
        QVERIFY2(!perf.contains(kSecretToken), "the token is in the performance log");
        for (const DiagnosticsEvent &event : std::as_const(reports->sent)) {
            QVERIFY2(!eventText(event).contains(QString::fromLatin1(kSecretToken)), "the token is in a report");
            QCOMPARE(event.message, std::optional<QString>(QStringLiteral("GET /api/folders/recent 502")));
        }
        // Held to the end of the test. As the last local it is released first, before the
        // destructors of the hub and the recorder may log and need the mutex.
        QMutexLocker lock(&g_logMutex);
        QVERIFY(!g_log.isEmpty());
        for (const QString &line : std::as_const(g_log))
            QVERIFY2(!line.contains(QString::fromLatin1(kSecretToken)), qPrintable(line));
    }
};

HALVERY_TEST(SecretLeakTest);
#include "tst_secretleak.moc"
