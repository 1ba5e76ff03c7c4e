#include "store/hub/HubFixture.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include "net/api/ServerClient.h"
#include "net/socket/SocketClient.h"
#include "store/hub/LiveConnectionFactory.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

class LiveConnectionFactoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hubOverLiveStacksTalksToARealServer()
    {
        TestSessionServer server;
        QVERIFY(server.listen());
        server.setToken(QByteArrayLiteral("device-token"));
        server.setReply("GET", "/api/folders/recent",
            TestSessionServer::Reply::json(
                QJsonArray { QJsonObject { { "path", "/home/u/p" }, { "name", "p" }, { "isGitRepo", false } } }));

        HubFixture f;
        await(f.tokens.write(QStringLiteral("device-token"), DeviceToken::account(server.baseUrl())));
        // The second entry is never reached; it only shows its own snapshot folder.
        f.storeList({ f.entry("a", server.baseUrl().toString()), f.entry("b", "http://127.0.0.1:9") });

        LiveConnectionServices services;
        services.secrets = &f.secrets;
        services.preferences = &f.preferences;
        services.clock = &f.clock;
        services.identity = &f.identity;
        const QString root = f.dir.filePath(QStringLiteral("live-snapshots"));
        services.snapshotDirectory = [root](const QString &entryID, bool isFirst) {
            return isFirst ? root : QDir(root).filePath(QStringLiteral("server-") + entryID);
        };
        ServerHub::Setup setup = f.setup();
        setup.makeConnection = LiveConnectionFactory::factory(services);
        ServerHub hub(setup);

        ServerConnection *a = hub.connections()[0];
        QVERIFY(a->api());
        QCOMPARE(a->store().cache().directory(), root);
        QCOMPARE(hub.connections()[1]->store().cache().directory(), QDir(root).filePath("server-b"));
        QVERIFY(dynamic_cast<SocketClient *>(&a->socket()));

        // The hub started the store: the socket dials /ws with the device token.
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));
        server.sendText(R"({"type":"hello","serverVersion":"1","sdkVersion":"1","serverId":"srv-live"})");
        QVERIFY(TestSessionServer::waitFor([&] { return a->store().connection().isOnline(); }));
        QVERIFY(TestSessionServer::waitFor([&] { return a->entry().serverID.has_value(); }));
        QCOMPARE(ServerList::saved(f.defaults)[0].serverID, std::optional<QString>("srv-live"));
        QCOMPARE(hub.notificationRulesRevision(), 1);

        // The push registration goes out over the socket once a token is there.
        a->store().setPushToken(QStringLiteral("push-token"));
        a->store().sendPushRegistration();
        QVERIFY(TestSessionServer::waitFor([&] {
            for (const QByteArray &frame : server.frames()) {
                if (QJsonDocument::fromJson(frame).object().value("type") == QLatin1String("push.register"))
                    return true;
            }
            return false;
        }));

        // The store's recent folders come over HTTP, with the device token.
        const std::optional<QString> failure = await(a->store().refreshRecentFolders());
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QCOMPARE(a->store().recentFolders().size(), 1);
        QCOMPARE(server.lastRequest().header("Authorization"), std::optional<QByteArray>("Bearer device-token"));

        // Removing the server stops its socket.
        hub.remove("a");
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 0; }));
    }
};

HALVERY_TEST(LiveConnectionFactoryTest);

#include "tst_livefactory.moc"
