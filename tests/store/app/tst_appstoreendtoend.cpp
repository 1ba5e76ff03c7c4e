// One store over the real socket client against the loopback session
// server: a session list, a chat update, a dropped connection and the
// resubscription after the reconnect.

#include "store/StoreSamples.h"
#include "net/socket/DirectSocketDialer.h"
#include "net/socket/SocketClient.h"
#include "store/prefs/Preferences.h"
#include "store/app/AppStore.h"
#include "store/shell/WindowRegistry.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

using namespace halvery;
using namespace halvery::test;

class AppStoreEndToEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listChatAndReconnect()
    {
        TestSessionServer server;
        QVERIFY(server.listen());
        QTemporaryDir dir;
        VirtualClock clock;
        SocketClient client(server.baseUrl(), std::make_shared<DirectSocketDialer>(clock), 20'000, {}, clock);
        WindowRegistry windows;
        ShellState window;
        windows.add(&window);
        Preferences preferences(dir.filePath("prefs.json"));
        AppStore::Config config;
        config.entryID = QStringLiteral("srv");
        AppStore store(client, SnapshotCache(dir.filePath("snapshots")), windows, preferences, clock, config);
        store.start();
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));

        const QByteArray list = wire::encodeJson(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } });
        server.sendText(list);
        QVERIFY(TestSessionServer::waitFor([&] { return store.sessionIDs() == QStringList { "s" }; }));
        QVERIFY(!store.isReadOnly());
        store.select(QStringLiteral("s"), window);
        QVERIFY(TestSessionServer::waitFor([&] { return server.frames().size() == 1; }));
        QCOMPARE(QJsonDocument::fromJson(server.frames().first()).object().value("type").toString(),
            QStringLiteral("subscribe"));

        server.sendText(wire::encodeJson(
            ServerToApp { ServerToApp::Chat { "s", { item("a"), person("b") }, false } }));
        QVERIFY(TestSessionServer::waitFor([&] { return store.state("s").chat().size() == 2; }));

        server.dropSockets();
        QVERIFY(TestSessionServer::waitFor([&] { return store.isReadOnly(); }));
        clock.advance(1000); // the first reconnect wait
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));
        server.sendText(list);
        QVERIFY(TestSessionServer::waitFor([&] { return !store.isReadOnly() && server.frames().size() == 2; }));
        const QJsonObject resubscribe = QJsonDocument::fromJson(server.frames().last()).object();
        QCOMPARE(resubscribe.value("type").toString(), QStringLiteral("subscribe"));
        QCOMPARE(resubscribe.value("tailRows").toInt(), 60);
        store.stop();
    }

    void promptAndItsEcho()
    {
        TestSessionServer server;
        QVERIFY(server.listen());
        QTemporaryDir dir;
        VirtualClock clock;
        SocketClient client(server.baseUrl(), std::make_shared<DirectSocketDialer>(clock), 20'000, {}, clock);
        WindowRegistry windows;
        Preferences preferences(dir.filePath("prefs.json"));
        AppStore::Config config;
        config.entryID = QStringLiteral("srv");
        AppStore store(client, SnapshotCache(dir.filePath("snapshots")), windows, preferences, clock, config);
        store.start();
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } }));
        QVERIFY(TestSessionServer::waitFor([&] { return store.sessionIDs() == QStringList { "s" }; }));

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
};

HALVERY_TEST(AppStoreEndToEndTest);
#include "tst_appstoreendtoend.moc"
