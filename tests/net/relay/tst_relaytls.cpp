/*
 * Opens a relay channel over TLS through one of this machine's own non-loopback addresses and
 * fetches a small and a large body from a test endpoint. The certificate is made for that address,
 * handed to the relay and covered by a trust object that lives until the test function returns.
 * The test skips when there is no TLS backend or no IPv4 address besides loopback.
 */
#include "RelayFixture.h"
#include "support/TestCertificate.h"
#include "support/TestMain.h"

#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QSslSocket>

using namespace halvery;
using namespace halvery::test;

class RelayTlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A relay that is not on this machine's loopback is dialled over wss:
    // the channel opens through it and carries a body of many frames.
    void channelOverWss()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        std::optional<QHostAddress> address;
        for (const QHostAddress &candidate : QNetworkInterface::allAddresses()) {
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol && !candidate.isLoopback()) {
                address = candidate;
                break;
            }
        }
        if (!address)
            QSKIP("this machine has no address other than loopback");
        const TestCertificate identity
            = TestCertificate::generate({ address->toString(), QStringLiteral("127.0.0.1") });
        ScopedTrust trust(identity.certificate);

        VirtualClock clock;
        TestRelay relay;
        relay.useTls(identity.serverConfiguration(), address->toString());
        QVERIFY(relay.listen());
        TestServerEndpoint endpoint(relay, randomRoomId());
        QVERIFY(endpoint.connectToRelay());
        QCOMPARE(endpoint.route().phoneURL().scheme(), QStringLiteral("wss"));
        // The 5 bytes over 1 MiB leave a short piece at the end when the body is split at a power
        // of two, so a lost tail shows in the comparison.
        const QByteArray big(1024 * 1024 + 5, 'w');
        endpoint.handler = [&](const TestServerEndpoint::Request &r) {
            const QByteArray body = r.path == QLatin1String("/big") ? big : QByteArray("{}");
            return TestServerEndpoint::Reply { 200, { { "content-length", QString::number(body.size()) } }, body,
                false };
        };
        auto channel = RelayChannel::create(endpoint.route(),
            RelayChannel::Mode { NoiseIK::PrivateKey::generate(), std::nullopt }, QtRelaySocket::factory(clock), clock);
        QCOMPARE(await(channel->request({ "GET", "/small", {} }, {})).second, QByteArray("{}"));
        QCOMPARE(await(channel->request({ "GET", "/big", {} }, {})).second, big);
        // One connection for both requests: the second went over the channel that the first had
        // opened.
        QCOMPARE(relay.phoneConnections(), 1);
    }
};

HALVERY_TEST(RelayTlsTest);
#include "tst_relaytls.moc"
