/*
 * Checks how session records cross the JSON boundary: what must fail to encode, which numbers must
 * survive as text, and where a decode error points. The table pairs record names with round-trip
 * functions for JSON cases. Most tests decode a small valid SessionInfo, then alter fields in
 * memory, so a failure can be traced to the altered field. The last one checks enum raw strings in
 * both directions.
 */
#include "wire/session/PermissionRequest.h"
#include "wire/session/SessionInfo.h"
#include "support/TestMain.h"
#include "wire/WireCases.h"

#include <limits>

using namespace halvery;
using namespace halvery::test;

static const WireCaseTypes sessionTypes {
    { "SessionInfo", &roundTrip<SessionInfo> },
    { "ContextUsage", &roundTrip<ContextUsage> },
    { "BackgroundTask", &roundTrip<BackgroundTask> },
    { "RoutineSession", &roundTrip<RoutineSession> },
    { "WaitingDue", &roundTrip<WaitingDue> },
    { "AwakeState", &roundTrip<AwakeState> },
    { "PermissionRequest", &roundTrip<PermissionRequest> },
    { "PendingPermissionInfo", &roundTrip<PendingPermissionInfo> },
    { "SessionStatus", &roundTrip<SessionStatus> },
    { "PermissionMode", &roundTrip<PermissionMode> },
    { "EffortLevel", &roundTrip<EffortLevel> },
    { "EndedReason", &roundTrip<EndedReason> },
    { "TurnEnd", &roundTrip<TurnEnd> },
    { "SessionActivity", &roundTrip<SessionActivity> },
    { "SessionAttention", &roundTrip<SessionAttention> },
    { "BackgroundTaskKind", &roundTrip<BackgroundTaskKind> },
    { "SessionForkBoard", &roundTrip<SessionForkBoard> },
    { "PermissionBehavior", &roundTrip<PermissionBehavior> },
};

class SessionInfoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A field added to or removed from the field table must change this number too.
    void fieldTableNamesEveryMember() { QCOMPARE(wire::fieldCount<SessionInfo>(), 47); }

    // JSON has no way to write NaN or an infinity, so encoding has to throw rather than emit some
    // substitute.
    void nonFiniteFailsToEncode_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }

    void nonFiniteFailsToEncode()
    {
        QFETCH(double, value);
        const auto info = wire::decodeJson<SessionInfo>(
            R"({"id":"a","sessionId":"s","cwd":"/p","title":"","status":"idle","model":"m",
                "permissionMode":"default","createdAt":1,"updatedAt":2})");

        // Each case starts from a fresh copy of info, so one bad value cannot hide another: first
        // a field the JSON left out, then a nested one, then a required one.
        SessionInfo cost = info;
        cost.costUsd = value;
        QVERIFY_THROWS_EXCEPTION(wire::EncodeError, wire::encodeJson(cost));

        SessionInfo nested = info;
        nested.context = ContextUsage { 10, 100, value };
        // Catches by hand because the message is checked as well: it has to mention the nested
        // field.
        try {
            (void)wire::encodeJson(nested);
            QFAIL("encoded a non-finite percent");
        } catch (const wire::EncodeError &e) {
            QVERIFY2(e.reason().contains(QLatin1String("percent")), qPrintable(e.reason()));
        }

        SessionInfo required = info;
        required.updatedAt = value;
        QVERIFY_THROWS_EXCEPTION(wire::EncodeError, wire::encodeJson(required));
    }

    // The case runner compares JSON values; this checks the written text.
    void fractionalMillisecondsSurviveText_data()
    {
        QTest::addColumn<double>("ms");
        QTest::newRow("thousandth") << 1700000000000.123;
        // 0.1 + 0.2 is stored as 0.30000000000000004. Written with 15 digits it would read back as
        // 0.3, a different double, so the writer needs up to 17.
        QTest::newRow("tiny") << 0.0001;
        QTest::newRow("inexact sum") << 0.1 + 0.2;
        QTest::newRow("integral") << 1700000000000.0;
    }

    void fractionalMillisecondsSurviveText()
    {
        QFETCH(double, ms);
        auto info = wire::decodeJson<SessionInfo>(
            R"({"id":"a","sessionId":"s","cwd":"/p","title":"","status":"idle","model":"m",
                "permissionMode":"default","createdAt":1,"updatedAt":2})");
        // Covers a required and an optional time field, which the two comparisons below check
        // separately.
        info.createdAt = ms;
        info.waitingSince = ms;
        const auto back = wire::decodeJson<SessionInfo>(wire::encodeJson(info));
        QCOMPARE(back.createdAt, ms);
        QCOMPARE(back.waitingSince, ms);
        // Comparing the whole record also covers the fields this test did not touch.
        QCOMPARE(back, info);
    }

    // The first background entry is valid and the second has the unknown kind "daemon", so the
    // path must carry the zero-based index 1 as well as the key.
    void decodeErrorNamesKeyPath()
    {
        try {
            (void)wire::decodeJson<SessionInfo>(
                R"({"id":"a","sessionId":"s","cwd":"/p","title":"","status":"idle","model":"m",
                    "permissionMode":"default","createdAt":1,"updatedAt":2,
                    "background":[{"taskId":"t","kind":"script","description":"d"},
                                  {"taskId":"u","kind":"daemon","description":"d"}]})");
            QFAIL("decoded an unknown background kind");
        } catch (const wire::DecodeError &e) {
            QCOMPARE(e.path(), QStringLiteral("background[1].kind"));
        }
    }

    void enumRawStrings()
    {
        // default and auto are C++ keywords, so the enumerators end in an underscore that must not
        // reach the wire.
        QCOMPARE(wire::rawString(PermissionMode::default_), QStringLiteral("default"));
        QCOMPARE(wire::rawString(PermissionMode::auto_), QStringLiteral("auto"));
        QCOMPARE(wire::enumFromRaw<EndedReason>(u"server-restart"), EndedReason::serverRestart);
        // Lookup takes the wire spelling; the C++ enumerator name gives no value.
        QCOMPARE(wire::enumFromRaw<EndedReason>(u"serverRestart"), std::nullopt);
        QCOMPARE(wire::allCases<SessionStatus>().size(), 7);
        QCOMPARE(wire::allCases<SessionStatus>().last(), SessionStatus::unknown);
    }
};

HALVERY_TEST(SessionInfoTest);

#include "tst_session.moc"
