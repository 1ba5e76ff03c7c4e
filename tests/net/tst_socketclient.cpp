#include "net/socket/DirectSocketDialer.h"
#include "net/socket/SocketClient.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace halvery;
using namespace halvery::test;
using Server = TestSessionServer;

class SocketClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesFramesAndSendsMessages()
    {
        Server server;
        QVERIFY(server.listen());
        VirtualClock clock;
        SocketClient client(server.baseUrl(), std::make_shared<DirectSocketDialer>(clock), 20'000, {}, clock);
        QCOMPARE(client.url().path(), QStringLiteral("/ws"));

        const AppToServer interrupt { app_to_server::Interrupt { QStringLiteral("s/1") } };
        QVERIFY(!client.send(interrupt)); // not started: dropped, reported
        client.start();
        QVERIFY(Server::waitFor([&] { return server.openSocketCount() == 1; }));

        // An undecodable first frame still brings the connection online.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Skipped undecodable message \\(8 bytes\\): "));
        server.sendText("not json");
        server.sendText(R"({"type":"hello","serverVersion":"1.2","sdkVersion":"0.9","platform":"darwin"})");
        QVERIFY(Server::waitFor([&] { return client.messages().bufferedCount() == 1; }));
        const auto hello = client.messages().tryNext();
        QVERIFY(hello && std::holds_alternative<server_to_app::Hello>(hello->value));
        QCOMPARE(std::get<server_to_app::Hello>(hello->value).hello.serverVersion, QStringLiteral("1.2"));
        QCOMPARE(client.connection().tryNext(), ConnectionState::connecting());
        QCOMPARE(client.connection().tryNext(), ConnectionState::online());

        QVERIFY(client.send(interrupt));
        QVERIFY(Server::waitFor([&] { return server.frames().size() == 1; }));
        const QJsonObject sent = QJsonDocument::fromJson(server.frames().first()).object();
        QCOMPARE(sent, (QJsonObject { { "type", "interrupt" }, { "id", "s/1" } }));

        client.stop();
        QCOMPARE(client.connection().tryNext(), ConnectionState::offline());
        QVERIFY(!client.send(interrupt));
    }
};

HALVERY_TEST(SocketClientTest);
#include "tst_socketclient.moc"
