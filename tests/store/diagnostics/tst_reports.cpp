// Crash and failed-request reports: route masking, the consent switch, the
// 500 line, and the scrubbing every event and breadcrumb goes through.

#include "net/api/ServerClient.h"
#include "store/diagnostics/AppDiagnostics.h"
#include "support/TestMain.h"

using namespace halvery;

namespace {

// Puts AppDiagnostics on top of an in-memory SDK that counts starts and closes and keeps the
// options and the sent events for the checks.
struct Rig
{
    Rig()
    {
        auto made = std::make_unique<MemoryDiagnosticsSDK>();
        // Taken before the move hands ownership to diagnostics; sdk is only borrowed and must not
        // be used after diagnostics is gone.
        sdk = made.get();
        diagnostics = std::make_unique<AppDiagnostics>(std::move(made));
    }
    MemoryDiagnosticsSDK *sdk = nullptr;
    std::unique_ptr<AppDiagnostics> diagnostics;
};

// Upper case on purpose; the "lower uuid" row lowers it, so that both spellings are covered.
const QString kUUID = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

} // namespace

// Consent decides whether the SDK runs at all, and the tests then look at what leaves it: failed
// requests as a masked message with tags, and events stripped of free text, user data and
// directories. Most tests therefore call apply(true, ...) first, since nothing is sent before
// that.
class ReportsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The two results differ: masked keeps the whole path and replaces segments that look like ids
    // with ":id", while route keeps just the first two segments as given.
    // "/api/sessions/<uuid>/board" thus gives "/api/sessions/:id/board" and "/api/sessions".
    void maskedRoutes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QString>("route");
        QTest::newRow("empty") << "" << "/" << "/";
        QTest::newRow("slash") << "/" << "/" << "/";
        QTest::newRow("uuid") << "/api/sessions/" + kUUID + "/board" << "/api/sessions/:id/board" << "/api/sessions";
        QTest::newRow("lower uuid") << "/api/sessions/" + kUUID.toLower() << "/api/sessions/:id" << "/api/sessions";
        // A segment made of digits alone counts as an id even when short, and the trailing slash
        // is dropped.
        QTest::newRow("number, trailing slash") << "/api/runs/12345/" << "/api/runs/:id" << "/api/runs";
        // This row and the next two fix the limit for hex ids: 16 hex digits are masked, 15 are
        // not, and 16 characters with a "g" among them are not. The route column stays unmasked in
        // all three.
        QTest::newRow("16 hex") << "/x/0123456789abcdef" << "/x/:id" << "/x/0123456789abcdef";
        QTest::newRow("15 hex") << "/x/0123456789abcde" << "/x/0123456789abcde" << "/x/0123456789abcde";
        QTest::newRow("16 with g") << "/x/0123456789abcdeg" << "/x/0123456789abcdeg" << "/x/0123456789abcdeg";
        // Full-width digits and letters count as hex digits too, so these 16 characters are masked
        // like their ASCII forms.
        QTest::newRow("full-width hex") << QStringLiteral("/x/０１２３４５６７８９ＡＢＣＤＥＦ") << "/x/:id"
                                        << QStringLiteral("/x/０１２３４５６７８９ＡＢＣＤＥＦ");
        QTest::newRow("doubled slashes") << "//api//x" << "/api/x" << "/api/x";
        QTest::newRow("health") << "/health" << "/health" << "/health";
        // "abc" does not look like an id and stays in the masked path; the route is cut after two
        // segments all the same.
        QTest::newRow("board of abc") << "/api/sessions/abc/board" << "/api/sessions/abc/board" << "/api/sessions";
    }
    void maskedRoutes()
    {
        QFETCH(QString, path);
        QFETCH(QString, masked);
        QFETCH(QString, route);
        QCOMPARE(AppDiagnostics::maskedRoute(path), masked);
        QCOMPARE(AppDiagnostics::route(path), route);
    }

    void consentStartsAndCloses()
    {
        Rig rig;
        rig.diagnostics->apply(false, QStringLiteral("https://reports.example/1"));
        QCOMPARE(rig.sdk->closes, 0); // never started: nothing to close
        // Consent alone is not enough: an address of nothing but white space counts as none, and
        // the SDK is not started.
        rig.diagnostics->apply(true, QStringLiteral("   \n"));
        QVERIFY(!rig.diagnostics->isStarted());
        QCOMPARE(rig.sdk->starts, 0);
        rig.diagnostics->apply(true, QStringLiteral(" https://reports.example/1"));
        // Repeating the same settings while running must not start the SDK a second time.
        rig.diagnostics->apply(true, QStringLiteral(" https://reports.example/1"));
        QCOMPARE(rig.sdk->starts, 1);
        QCOMPARE(rig.sdk->options.dsn, QStringLiteral(" https://reports.example/1")); // as given
        // The SDK's own collecting stays off: no personal data by default, no automatic
        // breadcrumbs, no traces. Its capture of failed requests is off as well, since
        // captureFailedRequest reports those.
        QVERIFY(!rig.sdk->options.sendDefaultPii);
        QVERIFY(!rig.sdk->options.enableAutoBreadcrumbTracking);
        QVERIFY(!rig.sdk->options.enableCaptureFailedRequests);
        QCOMPARE(rig.sdk->options.tracesSampleRate, 0.0);
        rig.diagnostics->apply(false, QString());
        QCOMPARE(rig.sdk->closes, 1);
        QVERIFY(!rig.diagnostics->isStarted());
        // Closing is not final: giving consent again starts the SDK a second time.
        rig.diagnostics->apply(true, QStringLiteral("https://reports.example/1"));
        QCOMPARE(rig.sdk->starts, 2);
    }

    void failedRequestsFromFiveHundred_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sent");
        QTest::newRow("499") << 499 << false;
        QTest::newRow("500") << 500 << true;
        QTest::newRow("502") << 502 << true;
    }
    void failedRequestsFromFiveHundred()
    {
        QFETCH(int, status);
        QFETCH(bool, sent);
        Rig rig;
        const QString path = "/api/sessions/" + kUUID + "/board";
        // A failure noted before the start is dropped, not queued: for status 500 the count after
        // the second call is 1, not 2.
        rig.diagnostics->captureFailedRequest(QStringLiteral("POST"), path, status);
        QVERIFY(rig.sdk->sent.isEmpty()); // not started yet
        rig.diagnostics->apply(true, QStringLiteral("https://reports.example/1"));
        rig.diagnostics->captureFailedRequest(QStringLiteral("POST"), path, status);
        QCOMPARE(rig.sdk->sent.size(), sent ? 1 : 0);
        if (!sent)
            return;
        const DiagnosticsEvent &event = rig.sdk->sent.first();
        // The message carries the masked path and the route tag the short one, so the UUID is in
        // neither. Status 502 gives "POST /api/sessions/:id/board 502".
        QCOMPARE(event.message, std::optional<QString>("POST /api/sessions/:id/board " + QString::number(status)));
        QCOMPARE(event.tags,
            (QMap<QString, QString> { { "method", "POST" }, { "route", "/api/sessions" },
                { "status", QString::number(status) }, { "report", "failed-request" } }));
    }

    void clientFailuresReachTheReporter()
    {
        Rig rig;
        rig.diagnostics->apply(true, QStringLiteral("https://reports.example/1"));
        rig.diagnostics->followRequestFailures();
        // Goes through the process-wide instance instead of the rig's object, so the report
        // arrives only because followRequestFailures was called before. Delivery needs the event
        // loop, which QTRY_COMPARE runs.
        RequestFailures::instance().capture(QStringLiteral("GET"), QStringLiteral("/api/sessions"), 503);
        QVERIFY(rig.sdk->sent.isEmpty()); // one turn later
        QTRY_COMPARE(rig.sdk->sent.size(), 1);
        QCOMPARE(rig.sdk->sent.first().message, std::optional<QString>(QStringLiteral("GET /api/sessions 503")));
    }

    void crashEventIsScrubbed()
    {
        Rig rig;
        rig.diagnostics->apply(true, QStringLiteral("https://reports.example/1"));
        DiagnosticsEvent crash;
        crash.message = QStringLiteral("token abc123 in /home/ada/secret");
        crash.tags = { { "kind", "crash" } };
        crash.user = QVariantMap { { "id", "ada" } };
        crash.request = QVariantMap { { "url", "https://srv/?token=abc123" } };
        crash.extra = QVariantMap { { "draft", "hello" } };
        crash.serverName = QStringLiteral("ada-laptop");
        // The device name is removed but its model stays. The os context uses the same "name" key
        // and must come through untouched.
        crash.contexts["device"] = QVariantMap { { "name", "Ada's laptop" }, { "model", "x1" } };
        crash.contexts["os"] = QVariantMap { { "name", "Linux" } };
        // One frame covers the path forms: a full path is cut to "main.cpp", a trailing slash is
        // ignored so "/usr/lib/x/" gives "x", and plain names stay as they are. The trace is used
        // for the exception, the event and the thread, as each place has to be reduced.
        const DiagnosticsStackTrace trace { { { QStringLiteral("/home/ada/src/main.cpp"), QStringLiteral("/usr/lib/x/"),
            QStringLiteral("bare"), QStringLiteral("main") } } };
        crash.exceptions = { { QStringLiteral("SIGSEGV"), QStringLiteral("at /home/ada"), trace } };
        crash.stackTrace = trace;
        crash.threads = { { QStringLiteral("main"), trace } };
        crash.debugImages = { { QStringLiteral("/home/ada/bin/halvery") } };
        crash.breadcrumbs = QList<DiagnosticsBreadcrumb> { { QStringLiteral("ui"), QStringLiteral("user"),
            QStringLiteral("info"), QDateTime::fromMSecsSinceEpoch(5), QStringLiteral("typed abc123"),
            QVariantMap { { "text", "abc123" } } } };
        // Handed straight to the SDK, not through AppDiagnostics, so the scrubbing has to be part
        // of what apply set up and not of the reporting calls.
        rig.sdk->capture(crash);

        QCOMPARE(rig.sdk->sent.size(), 1);
        const DiagnosticsEvent &out = rig.sdk->sent.first();
        QCOMPARE(out.message, std::nullopt);
        QCOMPARE(out.user, std::nullopt);
        QCOMPARE(out.request, std::nullopt);
        QCOMPARE(out.extra, std::nullopt);
        QCOMPARE(out.serverName, std::nullopt);
        QCOMPARE(out.tags, crash.tags);
        QCOMPARE(out.contexts["device"], (QVariantMap { { "model", "x1" } }));
        QCOMPARE(out.contexts["os"], crash.contexts["os"]);
        const DiagnosticsStackFrame bare { QStringLiteral("main.cpp"), QStringLiteral("x"), QStringLiteral("bare"),
            QStringLiteral("main") };
        // The exception's value is free text and is dropped; its type is kept.
        QCOMPARE(out.exceptions.first().value, std::nullopt);
        QCOMPARE(out.exceptions.first().type, QStringLiteral("SIGSEGV"));
        QCOMPARE(out.exceptions.first().stackTrace->frames.first(), bare);
        QCOMPARE(out.stackTrace->frames.first(), bare);
        QCOMPARE(out.threads.first().stackTrace->frames.first(), bare);
        QCOMPARE(out.threads.first().name, std::optional<QString>(QStringLiteral("main")));
        QCOMPARE(out.debugImages.first().codeFile, std::optional<QString>(QStringLiteral("halvery")));
        // A breadcrumb keeps its category, type and time, and loses its message and data, which
        // may hold what the user typed.
        const DiagnosticsBreadcrumb crumb = out.breadcrumbs->first();
        QCOMPARE(crumb.category, QStringLiteral("ui"));
        QCOMPARE(crumb.type, std::optional<QString>(QStringLiteral("user")));
        QCOMPARE(crumb.timestamp, std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(5)));
        QCOMPARE(crumb.message, std::nullopt);
        QVERIFY(crumb.data.isEmpty());
        // The breadcrumb hook reduces the same way.
        QCOMPARE(rig.sdk->options.beforeBreadcrumb(crash.breadcrumbs->first()), std::optional(crumb));
    }
};

HALVERY_TEST(ReportsTest);
#include "tst_reports.moc"
