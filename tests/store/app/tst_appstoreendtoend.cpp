// One store over the real socket client against the loopback session
// server: a session list, a chat update, a dropped connection and the
// resubscription after the reconnect; a prompt and its echo; an expand
// passage request from the board selection to its answer thread, and one
// that the board never answers; a board command whose start request fails
// after the server started it.

#include "net/api/ServerClient.h"
#include "net/socket/DirectSocketDialer.h"
#include "net/socket/SocketClient.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/StoreSamples.h"
#include "store/app/AppStore.h"
#include "store/hub/WaitingNotifier.h"
#include "store/prefs/Preferences.h"
#include "store/session/CommandRunText.h"
#include "store/session/CommandRunTracker.h"
#include "store/session/SessionState.h"
#include "store/shell/WindowRegistry.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

using namespace halvery;
using namespace halvery::test;

namespace {

// One store over the real socket client and a loopback server; `connect`
// starts the store, with `window` registered when asked.
struct EndToEndRig
{
    TestSessionServer server;
    QTemporaryDir dir;
    VirtualClock clock;
    WindowRegistry windows;
    ShellState window;
    std::unique_ptr<SocketClient> client;
    std::unique_ptr<Preferences> preferences;
    std::shared_ptr<ServerClient> api;
    std::unique_ptr<AppStore> store;

    static QByteArray sessionList()
    {
        return wire::encodeJson(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } });
    }

    bool connect(bool withWindow = false)
    {
        if (withWindow)
            windows.add(&window);
        if (!server.listen())
            return false;
        client = std::make_unique<SocketClient>(
            server.baseUrl(), std::make_shared<DirectSocketDialer>(clock), 20'000, SocketClient::Hooks {}, clock);
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.json"));
        AppStore::Config config;
        config.entryID = QStringLiteral("srv");
        api = ServerClient::createDirect(server.baseUrl(), ServerClient::kRequestTimeoutMs, 300'000, {}, clock);
        config.api = api;
        store = std::make_unique<AppStore>(
            *client, SnapshotCache(dir.filePath("snapshots")), windows, *preferences, clock, config);
        store->start();
        return TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; });
    }

    // The server lists session "s".
    bool list()
    {
        server.sendText(sessionList());
        return TestSessionServer::waitFor([&] { return store->sessionIDs() == QStringList { "s" }; });
    }
};

} // namespace

class AppStoreEndToEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listChatAndReconnect()
    {
        EndToEndRig rig;
        QVERIFY(rig.connect(true));
        QVERIFY(rig.list());
        ShellState &window = rig.window;
        auto &server = rig.server;
        auto &clock = rig.clock;
        AppStore &store = *rig.store;
        QVERIFY(!store.isReadOnly());
        store.select(QStringLiteral("s"), window);
        QVERIFY(TestSessionServer::waitFor([&] { return server.frames().size() == 1; }));
        QCOMPARE(QJsonDocument::fromJson(server.frames().first()).object().value("type").toString(),
            QStringLiteral("subscribe"));

        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Chat { "s", { item("a"), person("b") }, false } }));
        QVERIFY(TestSessionServer::waitFor([&] { return store.state("s").chat().size() == 2; }));

        server.dropSockets();
        QVERIFY(TestSessionServer::waitFor([&] { return store.isReadOnly(); }));
        clock.advance(1000); // the first reconnect wait
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));
        server.sendText(EndToEndRig::sessionList());
        QVERIFY(TestSessionServer::waitFor([&] { return !store.isReadOnly() && server.frames().size() == 2; }));
        const QJsonObject resubscribe = QJsonDocument::fromJson(server.frames().last()).object();
        QCOMPARE(resubscribe.value("type").toString(), QStringLiteral("subscribe"));
        QCOMPARE(resubscribe.value("tailRows").toInt(), 60);
        store.stop();
    }

    void promptAndItsEcho()
    {
        EndToEndRig rig;
        QVERIFY(rig.connect());
        QVERIFY(rig.list());
        auto &server = rig.server;
        auto &clock = rig.clock;
        AppStore &store = *rig.store;

        SessionState &st = store.state("s");
        st.setDraftText("hello there");
        store.deliver(SendCall { SendCall::Prompt { {}, "hello there", {}, {} } }, "s");
        QVERIFY(TestSessionServer::waitFor([&] { return server.frames().size() == 1; }));
        const QJsonObject prompt = QJsonDocument::fromJson(server.frames().first()).object();
        QCOMPARE(prompt.value("type").toString(), QStringLiteral("prompt"));
        QCOMPARE(prompt.value("id").toString(), QStringLiteral("s"));
        QCOMPARE(prompt.value("text").toString(), QStringLiteral("hello there"));
        QCOMPARE(st.draftText(), QString());
        QVERIFY(st.unconfirmedSend());
        QVERIFY(store.cache().loadDraft("s")); // kept until the echo

        ChatItem echo = person("p1");
        echo.text = QStringLiteral("hello there");
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Chat { "s", { echo }, false } }));
        QVERIFY(TestSessionServer::waitFor([&] { return !st.unconfirmedSend(); }));
        QVERIFY(!store.cache().loadDraft("s"));
        clock.advance(AppStore::kPendingSendTimeoutMs);
        QCOMPARE(st.draftText(), QString());
        QVERIFY(!st.sendFailure());
        store.stop();
    }

    // A server that ends the connection (a FIN, or a reset as a killed
    // server's socket sends) while the client is busy, then one or two sends:
    // the write that meets the end ends the connection as a read of it does.
    // The store goes offline with no time passing on its clock (no ping and
    // no echo timeout decide it), the prompt in flight is back in the
    // composer, and the next attempt after the first back-off connects.
    void aWriteIntoAnEndedConnectionEndsIt_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("sends");
        QTest::newRow("FIN, one send") << false << 1;
        QTest::newRow("FIN, two sends") << false << 2;
        QTest::newRow("RST, one send") << true << 1;
        QTest::newRow("RST, two sends") << true << 2;
    }
    void aWriteIntoAnEndedConnectionEndsIt()
    {
        QFETCH(bool, reset);
        QFETCH(int, sends);
        EndToEndRig rig;
        QVERIFY(rig.connect());
        QVERIFY(rig.list());
        auto &server = rig.server;
        AppStore &store = *rig.store;
        SessionState &st = store.state("s");
        QVERIFY(!store.isReadOnly());

        if (reset)
            server.resetSockets();
        else
            server.dropSockets();
        // The client's thread is busy while the end arrives: no event is
        // handled before the sends.
        QThread::msleep(50);
        st.setDraftText(QStringLiteral("hello there"));
        store.deliver(SendCall { SendCall::Prompt { {}, "hello there", {}, {} } }, "s");
        QCOMPARE(st.draftText(), QString());
        if (sends == 2)
            store.setModel(QStringLiteral("s"), QStringLiteral("m"));

        QVERIFY(TestSessionServer::waitFor([&] { return store.isReadOnly(); }));
        QCOMPARE(st.draftText(), QStringLiteral("hello there"));
        QVERIFY(!st.unconfirmedSend());
        QCOMPARE(st.sendFailure(),
            std::optional<QString>(QStringLiteral("Not sent: ") + AppStore::kConnectionDroppedReason));

        rig.clock.advance(LiveSocket::backoffDelayMs(0));
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));
        server.sendText(EndToEndRig::sessionList());
        QVERIFY(TestSessionServer::waitFor([&] { return !store.isReadOnly(); }));
        store.stop();
    }

    // Counted on the wire: one device.viewing for a connection, also when the
    // server's hello follows the first report; one session.seen for each of a
    // board and a wait marked seen in one turn, each with its one mark, and none
    // for a mark made again; no second subscribe when a subscribed session's
    // permission request arrives.
    void eachMessageGoesOutOnce()
    {
        EndToEndRig rig;
        QVERIFY(rig.connect(true));
        auto &server = rig.server;
        AppStore &store = *rig.store;
        MemoryWaitingNotificationCenter center(&rig.clock);
        WaitingNotifier::Setup setup;
        setup.store = &store;
        setup.entryID = QStringLiteral("srv");
        setup.defaultEntryID = QStringLiteral("srv");
        setup.center = &center;
        setup.isAppActive = [] { return true; };
        WaitingNotifier notifier(setup);
        notifier.start();
        const auto sent = [&](const QString &type) {
            int count = 0;
            for (const QByteArray &frame : server.frames())
                count += QJsonDocument::fromJson(frame).object().value("type").toString() == type ? 1 : 0;
            return count;
        };
        // Everything the store sent before a model change has arrived once that has.
        int barriers = 0;
        const auto settle = [&] {
            QCoreApplication::processEvents();
            store.setModel(QStringLiteral("s"), QStringLiteral("m%1").arg(++barriers));
            return TestSessionServer::waitFor([&] { return sent(QStringLiteral("session.set")) == barriers; });
        };

        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Hello { ServerHello {} } }));
        QVERIFY(TestSessionServer::waitFor([&] { return store.hello().has_value(); }));
        SessionInfo info = sampleInfo("s");
        info.waitingSince = 10;
        info.boardUpdatedAt = 100;
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Sessions { { info } } }));
        QVERIFY(TestSessionServer::waitFor([&] { return store.sessionIDs() == QStringList { "s" }; }));
        QVERIFY(settle());
        QCOMPARE(sent(QStringLiteral("device.viewing")), 1);

        store.markBoardSeen(QStringLiteral("s"));
        store.markWaitSeen(QStringLiteral("s"));
        store.markBoardSeen(QStringLiteral("s"));
        QVERIFY(settle());
        QCOMPARE(sent(QStringLiteral("session.seen")), 2);
        for (const QByteArray &frame : server.frames()) {
            const QJsonObject message = QJsonDocument::fromJson(frame).object();
            if (message.value("type").toString() == QStringLiteral("session.seen"))
                QCOMPARE(int(message.contains("boardUpdatedAt")) + int(message.contains("waitingSince")), 1);
        }

        store.select(QStringLiteral("s"), rig.window);
        QVERIFY(settle());
        QCOMPARE(sent(QStringLiteral("subscribe")), 1);
        info.permission = PendingPermissionInfo { QStringLiteral("r1"), QStringLiteral("Bash"), QStringLiteral("Run") };
        info.updatedAt += 1;
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Session { info } }));
        PermissionRequest request;
        request.id = QStringLiteral("s");
        request.requestId = QStringLiteral("r1");
        request.toolName = QStringLiteral("Bash");
        request.title = QStringLiteral("Run");
        request.input = QStringLiteral("{}");
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Permission { request } }));
        SessionState &st = store.state("s");
        QVERIFY(TestSessionServer::waitFor(
            [&] { return st.permissions().size() == 1 && st.permissions().first().input == QStringLiteral("{}"); }));
        QVERIFY(settle());
        QCOMPARE(sent(QStringLiteral("subscribe")), 1);
        notifier.stop();
        store.stop();
    }

    // Expand: the passage goes out as the board selection; once the board has
    // located it, one "explain-selection" press; the answer thread ends the
    // request and clears the selection. A board that never answers fails the
    // request after 5 seconds.
    void expandRunsToItsThread()
    {
        EndToEndRig rig;
        QVERIFY(rig.connect());
        QVERIFY(rig.list());
        auto &server = rig.server;
        auto &clock = rig.clock;
        AppStore &store = *rig.store;
        const auto sent = [&](const QString &type) {
            QList<QJsonObject> out;
            for (const QByteArray &frame : server.frames()) {
                const QJsonObject message = QJsonDocument::fromJson(frame).object();
                if (message.value("type").toString() == type)
                    out << message;
            }
            return out;
        };
        const auto board = [&](BoardExtras extras, double updatedAt) {
            BoardView b;
            b.id = QStringLiteral("s");
            b.updatedAt = updatedAt;
            b.text = QStringLiteral("The suite takes twelve minutes on CI.");
            b.extras = std::move(extras);
            server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Board { b } }));
        };
        const QString passage = QStringLiteral("twelve minutes");
        SessionState &st = store.state("s");

        store.startPassageRequest("s", PassageRequest::Kind::expand, passage,
            QStringLiteral("The suite takes twelve minutes on CI."), std::nullopt);
        QVERIFY(TestSessionServer::waitFor([&] { return sent("board.selection").size() == 1; }));
        QCOMPARE(sent("board.selection").first().value("text").toString(), passage);
        BoardExtras placed;
        placed.selection = BoardSelection { passage, false };
        board(placed, 10);
        QVERIFY(TestSessionServer::waitFor([&] { return sent("board.press").size() == 1; }));
        QCOMPARE(sent("board.press").first().value("key").toString(), QStringLiteral("explain-selection"));
        QVERIFY(TestSessionServer::waitFor(
            [&] { return st.passageRequest() && st.passageRequest()->phase == PassageRequest::Phase::waiting; }));
        BoardExtras answered = placed;
        BoardThread thread;
        thread.id = QStringLiteral("t1");
        thread.passage = passage;
        answered.threads = { thread };
        board(answered, 11);
        QVERIFY(TestSessionServer::waitFor([&] { return !st.passageRequest(); }));
        QVERIFY(TestSessionServer::waitFor([&] { return sent("board.selection").size() == 2; }));
        QVERIFY(
            sent("board.selection").last().value("text").isNull() || !sent("board.selection").last().contains("text"));
        QCOMPARE(sent("board.press").size(), 1);

        // Silence: the request fails after 5 seconds of virtual time.
        store.startPassageRequest("s", PassageRequest::Kind::expand, QStringLiteral("on CI"),
            QStringLiteral("The suite takes twelve minutes on CI."), std::nullopt);
        QVERIFY(TestSessionServer::waitFor([&] { return sent("board.selection").size() == 3; }));
        clock.advance(4999);
        QCOMPARE(st.passageRequest()->phase, PassageRequest::Phase::starting);
        clock.advance(1);
        QCOMPARE(st.passageRequest()->phase, PassageRequest::Phase::failed);
        store.stop();
    }

    // A board command whose start request fails after the server started it
    // (the answer comes after the 15 s limit, or does not decode): the run the
    // server reports over the socket, before the failure or after it, is what
    // the row shows, through to its end; "could not run" stands only until
    // the server's first report. A run of the command the server reported
    // before the start stays older news.
    void aStartThatFailsLateGivesWayToTheServersRun_data()
    {
        QTest::addColumn<bool>("undecodable");
        QTest::addColumn<bool>("reportedFirst");
        QTest::newRow("late answer, reported after") << false << false;
        QTest::newRow("late answer, reported before") << false << true;
        QTest::newRow("undecodable answer, reported after") << true << false;
        QTest::newRow("undecodable answer, reported before") << true << true;
    }
    void aStartThatFailsLateGivesWayToTheServersRun()
    {
        QFETCH(bool, undecodable);
        QFETCH(bool, reportedFirst);
        EndToEndRig rig;
        QVERIFY(rig.connect());
        QVERIFY(rig.list());
        auto &server = rig.server;
        // The server's clock runs far behind this computer's: its runs start
        // "before" any time this app stamps.
        const auto run = [](const QString &id, const QString &status, double startedAt,
                             const QString &command = QStringLiteral("make")) {
            QJsonObject o { { "id", id }, { "sessionId", "s" }, { "command", command }, { "status", status },
                { "startedAt", startedAt }, { "output", "" }, { "truncated", false } };
            if (status != QLatin1String("running"))
                o.insert("endedAt", startedAt + 5);
            return o;
        };
        const auto report = [&](const QJsonObject &r) {
            server.sendText(
                QJsonDocument(QJsonObject { { "type", "run" }, { "run", r } }).toJson(QJsonDocument::Compact));
        };
        CommandRunTracker &runs = rig.store->state("s").commandRuns();
        // Everything sent before it has been applied once another command's report is in.
        int barriers = 0;
        const auto applied = [&] {
            const QString id = QStringLiteral("lint-%1").arg(++barriers);
            report(run(id, "exited", 100, QStringLiteral("lint")));
            return TestSessionServer::waitFor([&] { return runs.run("lint") && runs.run("lint")->id == id; });
        };
        report(run("earlier", "exited", 100));
        QVERIFY(TestSessionServer::waitFor([&] { return runs.run("make").has_value(); }));
        server.setReply("POST", "/api/sessions/s/runs",
            undecodable ? TestSessionServer::Reply::raw("{\"id\":", "application/json")
                        : TestSessionServer::Reply::hold());
        runs.start("s", "make", rig.api);
        QVERIFY(TestSessionServer::waitFor([&] { return server.lastRequest().path == "/api/sessions/s/runs"; }));
        const auto failStart = [&] {
            if (!undecodable)
                rig.clock.advance(ServerClient::kRequestTimeoutMs);
            QVERIFY(TestSessionServer::waitFor([&] { return runs.starting().isEmpty(); }));
        };
        if (reportedFirst) {
            report(run("real", "running", 200));
            QVERIFY(TestSessionServer::waitFor([&] { return runs.run("make")->id == QLatin1String("real"); }));
            failStart();
            QCOMPARE(runs.run("make")->id, QStringLiteral("real"));
            QCOMPARE(runs.run("make")->status, CommandRunStatus::running);
        } else {
            failStart();
            QCOMPARE(runs.run("make")->status, CommandRunStatus::failed);
            QCOMPARE(CommandRunText::statusText(*runs.run("make"), rig.clock.nowMs()), QStringLiteral("could not run"));
            // The run known before the start is no news of this start.
            report(run("earlier", "exited", 100));
            QVERIFY(applied());
            QCOMPARE(runs.run("make")->status, CommandRunStatus::failed);
            report(run("real", "running", 200));
            QVERIFY(TestSessionServer::waitFor([&] { return runs.run("make")->id == QLatin1String("real"); }));
        }
        QVERIFY(runs.isRunning("make"));
        report(run("real", "exited", 200));
        QVERIFY(TestSessionServer::waitFor([&] { return runs.run("make")->status == CommandRunStatus::exited; }));
        QCOMPARE(runs.run("make")->id, QStringLiteral("real"));
        rig.store->stop();
    }

    // A run whose status this client does not know fails the message that
    // carries it, and only that: the frame is skipped with a log line, the
    // runs held before stay as they were (none marked lost), the connection
    // stays up and the next message applies.
    void aRunOfUnknownStatusFailsItsMessageOnly()
    {
        EndToEndRig rig;
        QVERIFY(rig.connect());
        QVERIFY(rig.list());
        auto &server = rig.server;
        const auto run = [](const QString &id, const QString &command, const QString &status) {
            return QJsonObject { { "id", id }, { "sessionId", "s" }, { "command", command }, { "status", status },
                { "startedAt", 1000 }, { "output", "" }, { "truncated", false } };
        };
        const auto frame
            = [](const QJsonObject &message) { return QJsonDocument(message).toJson(QJsonDocument::Compact); };
        CommandRunTracker &runs = rig.store->state("s").commandRuns();
        server.sendText(
            frame({ { "type", "runs" }, { "id", "s" }, { "runs", QJsonArray { run("a", "make", "running") } } }));
        QVERIFY(TestSessionServer::waitFor([&] { return runs.run("make").has_value(); }));

        const QByteArray unknown = frame({ { "type", "runs" }, { "id", "s" },
            { "runs", QJsonArray { run("b", "lint", "running"), run("c", "test", "paused") } } });
        QTest::ignoreMessage(QtCriticalMsg,
            QRegularExpression(QStringLiteral("^Skipped undecodable message \\(%1 bytes\\): .+").arg(unknown.size())));
        server.sendText(unknown);
        server.sendText(frame({ { "type", "run" }, { "run", run("d", "deploy", "exited") } }));
        QVERIFY(TestSessionServer::waitFor([&] { return runs.run("deploy").has_value(); }));
        QCOMPARE(runs.run("make")->status, CommandRunStatus::running);
        QCOMPARE(runs.run("make")->id, QStringLiteral("a"));
        QVERIFY(!runs.run("lint"));
        QVERIFY(!runs.run("test"));
        QCOMPARE(server.openSocketCount(), 1);
        rig.store->stop();
    }
};

HALVERY_TEST(AppStoreEndToEndTest);
#include "tst_appstoreendtoend.moc"
