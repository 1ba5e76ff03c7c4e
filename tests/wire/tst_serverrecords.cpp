/*
 * Checks the small rules that server records apply for display and decisions: which hooks banner
 * wins, how captions are joined, how usage is rounded, which features a server offers and which
 * pushes are allowed. The table pairs record names with round-trip functions for JSON cases, while
 * the test class calls the records' own methods. Apart from the banner rows, which decode JSON,
 * the tests start from default-built or literal values and mutate them step by step, so the order
 * of the assignments matters.
 */
#include "wire/session/ConversationSearchResults.h"
#include "wire/messages/FeatureKey.h"
#include "wire/server/HooksListing.h"
#include "wire/server/McpServerInfo.h"
#include "wire/messages/NoticeKind.h"
#include "wire/server/PushRules.h"
#include "wire/messages/ServerHello.h"
#include "wire/session/SidebarOrder.h"
#include "wire/session/StartBody.h"
#include "wire/session/UsageLimits.h"
#include "wire/server/AgentEntry.h"
#include "wire/server/FolderOptions.h"
#include "support/TestMain.h"
#include "wire/WireCases.h"

using namespace halvery;
using namespace halvery::test;

// The string is a lookup name and need not be a C++ type: "FolderEntries" and "AgentEntries" stand
// for lists whose element type has its own entry, while "PastSessions" has the list form alone.
static const WireCaseTypes serverrecordsTypes {
    { "HooksListing", &roundTrip<HooksListing> },
    { "HooksListingHook", &roundTrip<HooksListingHook> },
    { "McpServerInfo", &roundTrip<McpServerInfo> },
    { "McpReconnectResult", &roundTrip<McpReconnectResult> },
    { "ServerHello", &roundTrip<ServerHello> },
    { "UsageLimits", &roundTrip<UsageLimits> },
    { "ConversationSearchResults", &roundTrip<ConversationSearchResults> },
    { "ConversationSearchHit", &roundTrip<ConversationSearchHit> },
    { "FolderEntry", &roundTrip<FolderEntry> },
    { "FolderEntries", &roundTrip<QList<FolderEntry>> },
    { "FolderFileList", &roundTrip<FolderFileList> },
    { "PastSessions", &roundTrip<QList<PastSession>> },
    { "AgentEntry", &roundTrip<AgentEntry> },
    { "AgentEntries", &roundTrip<QList<AgentEntry>> },
    { "AgentSource", &roundTrip<AgentSource> },
    { "FolderOptions", &roundTrip<FolderOptions> },
    { "FolderLaunchInfo", &roundTrip<FolderLaunchInfo> },
    { "LaunchDefaultsSetting", &roundTrip<LaunchDefaultsSetting> },
    { "RoutineFile", &roundTrip<RoutineFile> },
    { "RoutineFilesBody", &roundTrip<RoutineFilesBody> },
    { "StartBody", &roundTrip<StartBody> },
    { "PushRules", &roundTrip<PushRules> },
    { "PushEnvironment", &roundTrip<PushEnvironment> },
    { "PushTestResult", &roundTrip<PushTestResult> },
    { "PairingCodeUsed", &roundTrip<PairingCodeUsed> },
    { "SidebarOrder", &roundTrip<SidebarOrder> },
    { "NoticeKind", &roundTrip<NoticeKind> },
    { "FeatureKey", &roundTrip<FeatureKey> },
};

// Q_OBJECT in a .cpp file needs the generated .moc included at the end of that file, after the
// class.
class ServerRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hooksBanner_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("banner");
        // Holds the keys without the outer braces, so a row can append safeMode or bareMode before
        // closing the object.
        const QByteArray off
            = R"("events":[],"policy":{"disabledByPolicy":false,"managedOnly":false,"pluginOnly":false,"allDisabled":false,"policyUnreadable":false})";
        QTest::newRow("none") << "{" + off + "}" << QString();
        // Both disabledByPolicy and allDisabled are true here, and the policy text takes
        // precedence.
        QTest::newRow("policy wins") << QByteArray(
            R"({"events":[],"policy":{"disabledByPolicy":true,"managedOnly":false,"pluginOnly":false,"allDisabled":true,"policyUnreadable":false}})")
                                     << "Hooks are turned off by your organization's policy";
        // allDisabled outranks safe mode, so the hint "x" does not appear.
        QTest::newRow("all disabled") << QByteArray(
            R"({"events":[],"policy":{"disabledByPolicy":false,"managedOnly":false,"pluginOnly":false,"allDisabled":true,"policyUnreadable":false},"safeMode":{"exitHint":"x"}})")
                                      << "Hooks are turned off (disableAllHooks)";
        // Safe mode outranks bare mode, so "b" is not shown. An empty hint adds nothing after the
        // sentence; the next row shows a filled one appended after a space.
        QTest::newRow("safe, empty hint") << "{" + off + R"(,"safeMode":{"exitHint":""},"bareMode":{"exitHint":"b"}})"
                                          << "Safe mode: hooks do not run.";
        QTest::newRow("bare") << "{" + off + R"(,"bareMode":{"exitHint":"Restart without --bare."}})"
                              << "Bare mode: only session and managed plugin hooks run. Restart without --bare.";
    }
    void hooksBanner()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, banner);
        // An absent banner is folded into an empty string, which is how the "none" row expresses
        // it.
        QCOMPARE(wire::decodeJson<HooksListing>(json).banner().value_or(QString()), banner);
    }

    void captions()
    {
        HooksListingHook hook;
        QCOMPARE(hook.caption(), QString());
        hook.disabled = true;
        QCOMPARE(hook.caption(), QStringLiteral("Disabled"));
        // The parts are joined with a middle dot, and a part that is missing leaves no stray
        // separator.
        hook.sourceLabel = QStringLiteral("Project");
        QCOMPARE(hook.caption(), QStringLiteral("Project \u00B7 Disabled"));
        // The plugin name replaces the source label: "Project" is still set, yet the caption is
        // just "lint".
        hook.pluginName = QStringLiteral("lint");
        hook.disabled = false;
        QCOMPARE(hook.caption(), QStringLiteral("lint"));
        // Seconds are cut, not rounded: 30.9 gives 30, and 0.5 gives "0 s" rather than no text.
        hook.timeout = 30.9;
        QCOMPARE(*hook.timeoutText(), QStringLiteral("30 s"));
        hook.timeout = 0.5;
        QCOMPARE(*hook.timeoutText(), QStringLiteral("0 s"));

        McpServerInfo server;
        QCOMPARE(server.caption(), QStringLiteral("No tools"));
        server.toolCount = 1;
        QCOMPARE(server.caption(), QStringLiteral("1 tool"));
        server.toolCount = 2;
        // An empty scope counts as none, so no dot follows the tool count.
        server.scope = QString();
        QCOMPARE(server.caption(), QStringLiteral("2 tools"));
        server.scope = QStringLiteral("user");
        QCOMPARE(server.caption(), QStringLiteral("2 tools \u00B7 user"));
        QCOMPARE(mcpServerStateLabel(McpServerState::needsAuth), QStringLiteral("Needs authentication"));
        // Pins the number of states; adding or removing one means updating this count.
        QCOMPARE(wire::allCases<McpServerState>().size(), 6);
    }

    void usageWindow()
    {
        // Percentages are rounded to whole numbers and held within 0 to 100: 104.6 becomes 100, -3
        // becomes 0 and 41.5 rounds up to 42.
        QCOMPARE((UsageWindow { 104.6, 0 }.displayPercent()), 100);
        QCOMPARE((UsageWindow { 0.4, 0 }.displayPercent()), 0);
        QCOMPARE((UsageWindow { -3, 0 }.displayPercent()), 0);
        QCOMPARE((UsageWindow { 41.5, 0 }.displayPercent()), 42);
        // The second value must lie strictly after the given time, so a window at exactly 1000 is
        // already hidden and one at 1001 still shows.
        QVERIFY(!(UsageWindow { 1, 1000 }.isShown(1000)));
        QVERIFY((UsageWindow { 1, 1001 }.isShown(1000)));
    }

    void helloPlatform()
    {
        ServerHello hello;
        // A hello that names no platform counts as a Mac.
        QVERIFY(hello.isMac());
        hello.platform = QStringLiteral("darwin");
        QVERIFY(hello.isMac());
        hello.platform = QStringLiteral("linux");
        QVERIFY(!hello.isMac());
        // Features are available unless listed, so a hello without a list reports nothing as
        // unavailable.
        QVERIFY(!hello.isUnavailable(ServerHello::kPushFeature));
        hello.unavailable = QStringList { QStringLiteral("push"), QStringLiteral("openFolder") };
        QVERIFY(hello.isUnavailable(ServerHello::kPushFeature));
        QVERIFY(!hello.isUnavailable(ServerHello::kKeepAwakeFeature));
    }

    void pushRulesAllows()
    {
        PushRules rules;
        rules.mutedFolders = { QStringLiteral("/a/b") };
        QVERIFY(!rules.allows(PushRules::Kind::done, QStringLiteral("/a/b")));
        // Muting covers the folder and what lies below it. The match is by path component: /a/b/c
        // is muted, but /a/bc merely shares the leading text and stays allowed.
        QVERIFY(!rules.allows(PushRules::Kind::done, QStringLiteral("/a/b/c")));
        QVERIFY(rules.allows(PushRules::Kind::done, QStringLiteral("/a/bc")));
        // Each kind has its own switch: turning input off blocks it even in a folder that is not
        // muted, and leaves permission pushes alone.
        rules.input = false;
        QVERIFY(!rules.allows(PushRules::Kind::input, QStringLiteral("/x")));
        QVERIFY(rules.allows(PushRules::Kind::permission, QStringLiteral("/x")));
    }

    void pushEnvironmentAndToken()
    {
        QCOMPARE(pushEnvironmentFor(u"development"), PushEnvironment::sandbox);
        QCOMPARE(pushEnvironmentFor(u"production"), PushEnvironment::production);
        // An empty name falls back to production.
        QCOMPARE(pushEnvironmentFor(u""), PushEnvironment::production);
        // The length is given because the first byte is zero and would otherwise end the string at
        // once. Each byte becomes two lowercase digits, so the leading 00 is kept.
        QCOMPARE(pushTokenHex(QByteArray("\x00\xab\x0f\xff", 4)), QStringLiteral("00ab0fff"));
        QCOMPARE(wire::allCases<FeatureKey>().size(), 11);
        // Raw strings are wire values and differ from the enumerator names, here by a dot and an
        // underscore and below by a hyphen.
        QCOMPARE(wire::rawString(FeatureKey::compactCopySummary), QStringLiteral("compact.copy_summary"));
        QCOMPARE(wire::rawString(NoticeKind::deletedArchived), QStringLiteral("deleted-archived"));
    }
};

HALVERY_TEST(ServerRecordsTest);

#include "tst_serverrecords.moc"
