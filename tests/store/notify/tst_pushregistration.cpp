// Push registration over a hub of two servers: a substitute transport that
// yields a token, the same token twice, a new token, a new server, a rebuilt
// connection, an install id whose save failed, and the Linux transport,
// which sends nothing.

#include "store/hub/HubFixture.h"
#include "support/TestMain.h"

#include "net/push/PushKeyStore.h"
#include "store/notify/PushRegistration.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Stands in for the platform's push service: permission is already given, and a request to
// register is answered with a token at once.
class TokenTransport final : public PushTransport
{
    Q_OBJECT
public:
    using PushTransport::PushTransport;
    Status status() const override { return Status::authorized; }
    QCoro::Task<bool> ask() override { co_return true; }
    void registerForRemote() override
    {
        ++registrations;
        // The signal is sent from within the call, so the token arrives before registerForRemote
        // returns. The two bytes are written as "a1b2" in the checks.
        Q_EMIT tokenReceived(QByteArray::fromHex("a1b2"));
    }
    int registrations = 0;
};

using Register = AppToServer::PushRegister;

// Returns the registrations that the connection's probe has recorded, oldest first. The list is
// not emptied by reading, so the sizes in the tests are running totals.
QList<Register> sent(HubFixture &f, ServerConnection *c)
{
    return f.stackOf(c).probe->sentOf<Register>();
}

} // namespace

class PushRegistrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handsTheTokenToEveryServerOnce()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        // The connections are online before registration starts, so the token can go out to each
        // of them straight away.
        for (ServerConnection *c : hub.connections())
            f.setOnline(c, true);
        // Declared before the registration that uses it and so destroyed after it.
        TokenTransport transport;
        PushRegistration registration(transport, KeychainTokenStore(f.secrets), kPushAppID, &f.preferences);
        registration.attach(&hub);
        registration.start();
        f.drain();
        QCOMPARE(transport.registrations, 1);
        QCOMPARE(registration.tokenHex(), std::optional<QString>("a1b2"));
        for (ServerConnection *c : hub.connections()) {
            QCOMPARE(sent(f, c).size(), 1);
            const Register r = sent(f, c).first();
            QCOMPARE(r.token, QStringLiteral("a1b2"));
            QCOMPARE(r.topic, std::optional<QString>(kPushAppID));
            // The install id is 36 characters long, the length of a UUID in text form without
            // braces, and contains no lowercase letters.
            QVERIFY(r.installId && r.installId->size() == 36 && *r.installId == r.installId->toUpper());
        }
        const std::optional<QString> installId = sent(f, hub.connections()[0]).first().installId;
        // The install id belongs to the installation and not to a server, so both servers must get
        // the same one.
        QCOMPARE(sent(f, hub.connections()[1]).first().installId, installId);

        // The same token again hands nothing new; a new one reaches all.
        registration.receiveToken(QByteArray::fromHex("a1b2"));
        // Draining first lets a second message go out if there is one. The count of 1 is then
        // proof that the repeat was dropped.
        f.drain();
        QCOMPARE(sent(f, hub.connections()[0]).size(), 1);
        registration.receiveToken(QByteArray::fromHex("c3"));
        f.drain();
        for (ServerConnection *c : hub.connections())
            QCOMPARE(sent(f, c).last().token, QStringLiteral("c3"));

        // A new server is handed the token when the list changes.
        ServerConnection *added = hub.add(QStringLiteral("C"), QUrl(QStringLiteral("http://c.example:3")));
        f.setOnline(added, true);
        f.drain();
        // The token was c3 by the time this server joined, so it gets the current token and never
        // sees a1b2.
        QCOMPARE(added->store().pushToken(), std::optional<QString>("c3"));
        QCOMPARE(sent(f, added).size(), 1);
        QCOMPARE(sent(f, added).first().installId, installId);

        // Rebuilt connections under known ids are new objects: handed again.
        hub.removeAllAndRebuild();
        // Rebuilding makes the connections but does not start them. The check then reads the
        // stores of the new objects, since the old ones are gone.
        hub.startAll();
        f.drain();
        for (ServerConnection *c : hub.connections())
            QCOMPARE(c->store().pushToken(), std::optional<QString>("c3"));
    }

    void anInstallIdThatCouldNotBeSavedIsKeptForTheRun()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1") });
        ServerHub &hub = f.build();
        f.setOnline(hub.connections()[0], true);
        // Set after the server list is stored and before registration starts, so that it is the
        // saving of the install id that fails.
        f.secrets.failWrites = 3;
        TokenTransport transport;
        PushRegistration registration(transport, KeychainTokenStore(f.secrets), kPushAppID, &f.preferences);
        registration.attach(&hub);
        registration.start();
        f.drain();
        const std::optional<QString> first = hub.connections()[0]->store().pushInstallId;
        QVERIFY(first);
        // A new token causes a second hand-over. If the id were read back from the secrets or made
        // afresh each time, it would differ here.
        registration.receiveToken(QByteArray::fromHex("ff"));
        f.drain();
        QCOMPARE(hub.connections()[0]->store().pushInstallId, first);
        // The app id is part of the account name, so apps with different ids keep separate install
        // ids.
        QCOMPARE(PushInstallID::account(kPushAppID), QStringLiteral("push-install-id/io.corbelt.quorvane"));
    }

    void theLinuxTransportSendsNothing()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1") });
        ServerHub &hub = f.build();
        f.setOnline(hub.connections()[0], true);
        // Everything else matches the tests above: the server is online and the registration is
        // attached and started. The silence therefore comes from the transport alone.
        LinuxPushTransport transport;
        PushRegistration registration(transport, KeychainTokenStore(f.secrets), kPushAppID, &f.preferences);
        registration.attach(&hub);
        registration.start();
        f.drain();
        QVERIFY(!registration.tokenHex());
        QVERIFY(!registration.hasRequestedRemoteRegistration());
        QCOMPARE(registration.asks(), 0);
        // Both ends are checked: nothing was sent on the connection, and its store was not given a
        // token.
        QVERIFY(sent(f, hub.connections()[0]).isEmpty());
        QVERIFY(!hub.connections()[0]->store().pushToken());
    }
};

HALVERY_TEST(PushRegistrationTest);

#include "tst_pushregistration.moc"
