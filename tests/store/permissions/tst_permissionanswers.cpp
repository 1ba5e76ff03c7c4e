// Answers to permission requests over a real store: what goes on the wire,
// when the request stays (read-only, not sent), and the gate that lets an
// answer through only for the request the user saw, settled for half a
// second. Also the hooks and MCP requests that the server leaves
// unanswered.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/permissions/PermissionAnswerGate.h"
#include "support/TestMain.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace halvery;
using namespace halvery::test;

namespace {

using A = AppToServer;
using AnswerOutcome = PermissionAnswerGate::Outcome;

PermissionRequest pending(const QString &requestID, double at, const QString &input = QStringLiteral("{}"))
{
    return PermissionRequest { "s", requestID, "Bash", "Run ls", input, std::nullopt, at };
}

struct AnswerFixture
{
    AnswerFixture()
    {
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } });
        f.drain();
        f.source.sent.clear();
    }
    SessionState &state() { return f.store->state("s"); }
    StoreFixture f;
};

} // namespace

class PermissionAnswersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void denyGoesOutAsTheServerReadsIt()
    {
        AnswerFixture x;
        x.state().setPermissions({ pending("r1", 5) });
        QVERIFY(x.f.store->answer("s", "r1", false));
        QCOMPARE(x.f.source.sent.size(), 1);
        const QJsonObject sent = QJsonDocument::fromJson(wire::encodeJson(x.f.source.sent.first())).object();
        const QJsonObject expected { { "type", "permission.answer" }, { "id", "s" }, { "requestId", "r1" },
            { "behavior", "deny" } };
        QCOMPARE(sent, expected);
        QVERIFY(x.state().permissions().isEmpty());
    }

    void readOnlyAndUnsentKeepTheRequest()
    {
        AnswerFixture x;
        x.state().setPermissions({ pending("r1", 5) });
        // The connection cannot take the message: the card stays and says so.
        x.f.source.online = false;
        QVERIFY(!x.f.store->answer("s", "r1", true));
        QCOMPARE(x.state().permissions().size(), 1);
        QVERIFY(x.state().errorMessage().has_value());
        // Read-only: nothing is sent, nothing removed.
        x.f.goOffline();
        QVERIFY(x.f.store->isReadOnly());
        x.state().setPermissions({ pending("r1", 5) });
        QVERIFY(!x.f.store->answer("s", "r1", true));
        QVERIFY(x.f.source.sent.isEmpty());
        QCOMPARE(x.state().permissions().size(), 1);
    }

    void gateAnswersOnlyTheSettledShownRequest()
    {
        AnswerFixture x;
        PermissionAnswerGate gate(*x.f.store, "s");
        x.state().setPermissions({ pending("r2", 20) });
        QCOMPARE(gate.answer("r2", true), AnswerOutcome::settling);
        x.f.clock.advance(500);
        // An older request arrives 0.2 s before the click and takes over the card.
        x.f.clock.advance(300);
        x.state().setPermissions({ pending("r2", 20), pending("r1", 10) });
        QCOMPARE(gate.shown()->requestId, QStringLiteral("r1"));
        x.f.clock.advance(200);
        QCOMPARE(gate.answer("r2", true), AnswerOutcome::notShown);
        QCOMPARE(gate.answer("r1", true), AnswerOutcome::settling);
        QVERIFY(x.f.source.sent.isEmpty());
        x.f.clock.advance(300);
        QCOMPARE(gate.answer("r1", true), AnswerOutcome::sent);
        const auto answers = x.f.source.sentOf<A::PermissionAnswer>();
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().requestId, QStringLiteral("r1"));
        QCOMPARE(answers.first().behavior, PermissionBehavior::allow);
        // The other takes its place, and must settle in turn.
        QCOMPARE(gate.shown()->requestId, QStringLiteral("r2"));
        QCOMPARE(gate.answer("r2", false), AnswerOutcome::settling);
    }

    void inPlaceUpdateSettlesAgain()
    {
        AnswerFixture x;
        PermissionAnswerGate gate(*x.f.store, "s");
        x.state().setPermissions({ pending("r1", 10, QString()) });
        x.f.clock.advance(600);
        // A placeholder can be denied, not allowed.
        QCOMPARE(gate.answer("r1", true), AnswerOutcome::placeholder);
        // The full request replaces it in place: what the card shows changed.
        x.state().setPermissions({ pending("r1", 10, R"({"command":"rm -rf build"})") });
        QCOMPARE(gate.answer("r1", true), AnswerOutcome::settling);
        x.f.clock.advance(500);
        QCOMPARE(gate.answer("r1", true), AnswerOutcome::sent);
    }

    void placeholderDenied()
    {
        AnswerFixture x;
        PermissionAnswerGate gate(*x.f.store, "s");
        x.state().setPermissions({ pending("r1", 10, QString()) });
        x.f.clock.advance(500);
        QCOMPARE(gate.answer("r1", false), AnswerOutcome::sent);
        QCOMPARE(x.f.source.sentOf<A::PermissionAnswer>().first().behavior, PermissionBehavior::deny);
    }

    void sheetRequestsTimeOut()
    {
        AnswerFixture x;
        const QString noReply = QString::fromLatin1(AppStore::kSheetNoReply);
        x.f.store->openHooks("s");
        x.f.store->openMCPServers("s");
        x.f.clock.advance(AppStore::kSheetReplyTimeoutMs - 1);
        QVERIFY(x.state().hooks().isLoading);
        x.f.clock.advance(1);
        QCOMPARE(x.state().hooks().failure, noReply);
        QVERIFY(!x.state().hooks().isLoading);
        QCOMPARE(x.state().mcp().failure, noReply);

        // A reconnect that is answered in time does not fail.
        x.f.store->applyMCPServers("s", { McpServerInfo { "gh", McpServerState::connected, {}, 1, {} } }, {});
        x.f.store->reconnectMCPServer("s", "gh");
        x.f.clock.advance(5000);
        x.f.store->applyMCPServers("s", { McpServerInfo { "gh", McpServerState::connected, {}, 1, {} } },
            McpReconnectResult { "gh", std::nullopt });
        QCOMPARE(x.state().mcp().failure, std::nullopt);
        x.f.clock.advance(AppStore::kSheetReplyTimeoutMs);
        QCOMPARE(x.state().mcp().failure, std::nullopt);
        // One left unanswered fails, and its spinner stops.
        x.f.store->reconnectMCPServer("s", "gh");
        x.f.clock.advance(AppStore::kSheetReplyTimeoutMs);
        QCOMPARE(x.state().mcp().failure, noReply);
        QVERIFY(x.state().mcp().reconnecting.isEmpty());
    }
};

HALVERY_TEST(PermissionAnswersTest);
#include "tst_permissionanswers.moc"
