/*
 * Runs a SocketClient against a TestSessionServer in the same process: text the server sends comes
 * out of the client's messages() and connection() streams, and what is given to send() comes out
 * in the server's frames(). The traffic needs a running event loop, so the tests wait with waitFor
 * until the other side shows the result. The client must be started and its socket counted as open
 * before the server sends anything.
 */
#include "net/socket/DirectSocketDialer.h"
#include "net/socket/SocketClient.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThread>

using namespace halvery;
using namespace halvery::test;
using Server = TestSessionServer;

class SocketClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one connection from before start() to after stop(): send() returns false at both
    // ends and true in between, and the states are read back in the order they occurred.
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
        // These are the eight bytes the expected log line names. The frame yields no entry in
        // messages(), so the wait for one buffered message is met by the hello alone.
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

    // A large frame is decoded on a worker thread (so the owner's thread is
    // not stalled for it); messages still come out in the order their frames
    // arrived.
    void largeFramesAreDecodedOffThreadInOrder()
    {
        // Static because qInstallMessageHandler takes a plain function pointer: a lambda converts
        // to one only if it captures nothing.
        static QThread *decodedOn = nullptr;
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            // A message handler runs on the thread that logs, so the log line for the bad frame
            // tells which thread decoded it.
            if (text.startsWith(QLatin1String("Skipped undecodable message")))
                decodedOn = QThread::currentThread();
            // Passing the text on keeps the test library's own handler working; without it the
            // ignoreMessage expectation below would not be met.
            previous(type, context, text);
        });

        Server server;
        QVERIFY(server.listen());
        VirtualClock clock;
        SocketClient client(server.baseUrl(), std::make_shared<DirectSocketDialer>(clock), 20'000, {}, clock);
        client.start();
        QVERIFY(Server::waitFor([&] { return server.openSocketCount() == 1; }));

        // A page of 2,000 rows, then small frames right behind it. Text
        // beyond ASCII survives the UTF-8 round trip made off the thread.
        const QString wide = QStringLiteral("caf\u00e9 \u2713 \U0001F600 ") + QString(100, QLatin1Char('x'));
        // One row's text is 115 bytes in UTF-8 (15 for the words and signs, 100 for the x's) and
        // its JSON adds more than 40, so 2,000 rows come to over 300,000 bytes.
        QByteArray items;
        for (int i = 0; i < 2000; ++i)
            items += (i ? "," : "") + QByteArray(R"({"id":"i)") + QByteArray::number(i)
                + R"(","at":1,"kind":"assistant","text":")" + wide.toUtf8() + "\"}";
        const QByteArray page
            = R"({"type":"chat.page","id":"s","before":"i0","earlierRows":0,"items":[)" + items + "]}";
        QVERIFY(page.size() > SocketClient::kOffThreadDecodeBytes);
        server.sendText(R"({"type":"hello","serverVersion":"1","sdkVersion":"1"})");
        server.sendText(page);
        server.sendText(R"({"type":"board.none","id":"s"})");
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Skipped undecodable message \\(200001 bytes\\)"));
        // An array that is opened and not closed: 1 + 200,000 bytes, the 200001 of the expected
        // log line. Its failure is what records the decoding thread, and the small frame after it
        // must still arrive.
        server.sendText("[" + QByteArray(200'000, ' '));
        server.sendText(R"({"type":"board.none","id":"t"})");
        QVERIFY(Server::waitFor([&] { return client.messages().bufferedCount() == 4; }));
        qInstallMessageHandler(previous);

        QVERIFY(std::holds_alternative<server_to_app::Hello>(client.messages().tryNext()->value));
        const auto chatPage = client.messages().tryNext();
        QVERIFY(std::holds_alternative<server_to_app::ChatPage>(chatPage->value));
        const QList<ChatItem> &pageItems = std::get<server_to_app::ChatPage>(chatPage->value).page.items;
        QCOMPARE(pageItems.size(), 2000);
        QCOMPARE(pageItems.first().text, wide);
        QCOMPARE(pageItems.last().id, QStringLiteral("i1999"));
        QCOMPARE(std::get<server_to_app::BoardNone>(client.messages().tryNext()->value).id, QStringLiteral("s"));
        QCOMPARE(std::get<server_to_app::BoardNone>(client.messages().tryNext()->value).id, QStringLiteral("t"));
        // Checked for null first: had the log line not come, a null pointer would also differ from
        // the current thread and the next check would pass.
        QVERIFY(decodedOn);
        QVERIFY(decodedOn != QThread::currentThread());
    }

    // A message carrying megabytes is encoded on a worker; what is sent
    // after it waits, so the server reads everything in the order it was
    // sent. What waits when its connection ends never reaches the next one.
    void largeMessagesAreEncodedOffThreadInOrder()
    {
        Server server;
        QVERIFY(server.listen());
        VirtualClock clock;
        SocketClient client(server.baseUrl(), std::make_shared<DirectSocketDialer>(clock), 20'000, {}, clock);
        // Used for both connections. The wait itself takes the hello out of messages(), so nothing
        // is left over from the first connection to satisfy the wait of the second.
        const auto goOnline = [&] {
            client.start();
            QVERIFY(Server::waitFor([&] { return server.openSocketCount() == 1; }));
            server.sendText(R"({"type":"hello","serverVersion":"1","sdkVersion":"1"})");
            QVERIFY(Server::waitFor([&] { return client.messages().tryNext().has_value(); }));
        };
        goOnline();

        const auto draft = [](const QString &text) {
            // The image data is the threshold length plus the text, so each draft is large enough
            // for the worker and differs from the others by its ending.
            const QString data = QString(SocketClient::kOffThreadEncodeChars, QLatin1Char('A')) + text;
            return AppToServer { app_to_server::DraftSet { QStringLiteral("s"), text, QStringLiteral("c"),
                QList<PromptImage> { { ImageMediaType::png, data } }, std::nullopt, std::nullopt } };
        };
        const auto interrupt
            = [](const char *id) { return AppToServer { app_to_server::Interrupt { QString::fromLatin1(id) } }; };
        const QList<AppToServer> sent { draft(QStringLiteral("one \u2713")), interrupt("a"),
            draft(QStringLiteral("two")), interrupt("b") };
        for (const AppToServer &message : sent)
            QVERIFY(client.send(message));
        QVERIFY(Server::waitFor([&] { return server.frames().size() == sent.size(); }));
        for (qsizetype i = 0; i < sent.size(); ++i)
            QCOMPARE(server.frames().at(i), wire::encodeJson(sent.at(i)));

        // Sent, then the connection ends before the large one is encoded:
        // neither it nor what waits behind it goes out on the next one.
        QVERIFY(client.send(draft(QStringLiteral("three"))));
        QVERIFY(client.send(interrupt("c")));
        client.stop();
        // Without this wait, goOnline() could take the old socket for the new one, as it only
        // looks for a count of one.
        QVERIFY(Server::waitFor([&] { return server.openSocketCount() == 0; }));
        goOnline();
        QVERIFY(client.send(interrupt("d")));
        // The server keeps the first connection's frames, so one more makes five. A leaked "three"
        // or "c" would come ahead of "d" and be the fifth frame instead, failing the check on the
        // last one.
        QVERIFY(Server::waitFor([&] { return server.frames().size() == sent.size() + 1; }));
        QCOMPARE(server.frames().last(), wire::encodeJson(interrupt("d")));
    }
};

HALVERY_TEST(SocketClientTest);
#include "tst_socketclient.moc"
