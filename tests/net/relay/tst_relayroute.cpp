/*
 * Checks how a relay route is decoded from JSON and turned into URLs. The room ID is base64url
 * text, so the strict decoder tested first also decides which routes are accepted and what the
 * synthetic host looks like. The tables pair each input with its expected result, and refusals
 * count as results too.
 */
#include "net/relay/Base64URL.h"
#include "net/relay/RelayRoute.h"
#include "support/TestMain.h"

using namespace halvery;

class RelayRouteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void base64url_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected"); // "!" means refused
        QTest::newRow("empty") << QString() << QByteArray();
        // Three characters carry 18 bits: 16 make the bytes 01 ab, and the 2 left over must be
        // zero.
        QTest::newRow("two bytes") << QStringLiteral("Aas") << QByteArray("\x01\xab", 2);
        QTest::newRow("url alphabet") << QStringLiteral("-_8") << QByteArray::fromHex("fbff");
        QTest::newRow("padding") << QStringLiteral("AQ==") << QByteArray("!");
        QTest::newRow("plus") << QStringLiteral("+_8") << QByteArray("!");
        // "R" is 17, binary 010001. Its top two bits complete the byte 01 and the remaining 0001
        // is not zero, so the text is refused; "AQ" is the accepted spelling of that byte.
        QTest::newRow("non-canonical bits") << QStringLiteral("AR") << QByteArray("!");
        QTest::newRow("one char") << QStringLiteral("A") << QByteArray("!");
    }
    void base64url()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const auto decoded = Base64URL::decode(text);
        if (expected == "!") {
            QVERIFY(!decoded);
        } else {
            QVERIFY(decoded);
            QCOMPARE(*decoded, expected);
        }
    }

    void urls_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("base");
        QTest::newRow("localhost") << "localhost:8080" << "ws://localhost:8080";
        // Plain ws is for exact loopback names only, so a capital letter is enough to get wss.
        QTest::newRow("case-sensitive") << "Localhost:8080" << "wss:";
        QTest::newRow("ipv6 loopback") << "[::1]:9000" << "ws://[::1]:9000";
        QTest::newRow("unclosed bracket") << "[::1" << "wss:";
        QTest::newRow("ipv4 loopback") << "127.0.0.1" << "ws://127.0.0.1";
        QTest::newRow("other ipv4") << "127.0.0.2" << "wss://127.0.0.2";
        QTest::newRow("public") << "relay.example.com:443" << "wss://relay.example.com:443";
    }
    void urls()
    {
        QFETCH(QString, host);
        QFETCH(QString, base);
        const RelayRoute route{host, QStringLiteral("R"), QString()};
        const QString ws = route.webSocketBase().toString();
        QVERIFY2(ws.startsWith(base), qPrintable(ws));
        // The bare "wss:" rows check the scheme alone, since they give no full base to build the
        // phone URL from.
        if (base.endsWith(QLatin1String("//")) == false && base.size() > 5)
            QCOMPARE(route.phoneURL().toString(), base + QLatin1String("/v1/rooms/R/phone"));
    }

    void syntheticURL()
    {
        const RelayRoute a{QStringLiteral("a:1"), QStringLiteral("AasAAAAAAAAAAAAAAAAAAA"), QStringLiteral("k")};
        RelayRoute b = a;
        b.host = QStringLiteral("b:2");
        QVERIFY(a != b);
        // The routes differ only in host, and the synthetic URL must not change with it: it
        // identifies the room, wherever its relay is.
        QCOMPARE(a.syntheticURL(), b.syntheticURL());
        const QString host = a.syntheticURL().host();
        QVERIFY(host.startsWith(QLatin1String("01ab")));
        // A room ID of 22 characters decodes to 16 bytes, written as 32 hex digits. Hex survives
        // the lowercasing of host names, which base64url would not.
        QCOMPARE(host.section(u'.', 0, 0).size(), 32);
        QCOMPARE(a.syntheticURL().scheme(), QStringLiteral("https"));

        // The padding makes this room ID undecodable, so the host falls back to the placeholder
        // domain with no room label.
        const RelayRoute bad{QStringLiteral("a"), QStringLiteral("AQ=="), QString()};
        QCOMPARE(bad.syntheticURL().host(), QString::fromLatin1(RelayRoute::kPlaceholderDomain));
    }

    void json_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        // The unknown "x" is ignored. The server key is taken as text: "k" passes here although
        // the base64url decoder refuses a single character.
        QTest::newRow("full") << QByteArray(R"({"host":"h","roomId":"AasAAAAAAAAAAAAAAAAAAA","serverKey":"k","x":1})") << true;
        QTest::newRow("no serverKey") << QByteArray(R"({"host":"h","roomId":"AasAAAAAAAAAAAAAAAAAAA"})") << false;
        QTest::newRow("number host") << QByteArray(R"({"host":1,"roomId":"AasAAAAAAAAAAAAAAAAAAA","serverKey":"k"})") << false;
        QTest::newRow("room not base64url") << QByteArray(R"({"host":"h","roomId":"ab=c","serverKey":"k"})") << false;
        QTest::newRow("empty room") << QByteArray(R"({"host":"h","roomId":"","serverKey":"k"})") << false;
    }
    void json()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        try {
            const auto route = wire::decodeJson<RelayRoute>(json);
            QVERIFY(ok);
            // A decode error in this round trip also reaches the catch below, where it fails the
            // row because ok is true.
            QCOMPARE(wire::decodeJson<RelayRoute>(wire::encodeJson(route)), route);
        } catch (const wire::DecodeError &) {
            QVERIFY(!ok);
        }
    }
};

HALVERY_TEST(RelayRouteTest);
#include "tst_relayroute.moc"
