// The model of the relay pairing QR block: which state the block shows and
// how offer requests update it (against a session server on loopback).

#include "store/pairing/RelayPairingQRModel.h"
#include "store/pairing/PairingModel.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

using Block = RelayPairingQRModel::Block;
// Fixed current time in milliseconds, passed to block() as an argument and used as the base of
// each offer's expiry, so no check depends on the wall clock.
constexpr double kNow = 1'700'000'000'000.0;

RelayStatusInfo enabled(bool on = true)
{
    RelayStatusInfo status;
    status.enabled = on;
    return status;
}

// Equal arguments give equal offers, because the address is fixed and the expiry counts from kNow.
// settersNotifyOnlyOnChange() relies on that.
RelayPairingOfferInfo offerExpiringIn(double ms, bool connected = true)
{
    return { QUrl("halvery://pair?v=1&s=abc"), kNow + ms, connected };
}

// The two variants differ only in the relay route, so a different result between them can come
// from nothing else.
ServerEntry entry(bool relayed)
{
    ServerEntry e { "id", "name", QUrl("http://127.0.0.1:1"), std::nullopt, std::nullopt };
    if (relayed)
        e.relay = RelayRoute { "relay.example", "AAAAAAAAAAAAAAAAAAAAAA", "key" };
    return e;
}

} // namespace

// The data table stores these optionals through Qt's metatype system. The macro has to stand
// outside any namespace, hence the qualified names.
Q_DECLARE_METATYPE(std::optional<halvery::RelayStatusInfo>)
Q_DECLARE_METATYPE(std::optional<halvery::ServerEntry>)

class RelayPairingQRModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The block shows only for a known, enabled status and a server not reached through a relay. A
    // missing entry counts like a direct server; a missing status hides the block.
    void showsOffer_data()
    {
        QTest::addColumn<std::optional<RelayStatusInfo>>("status");
        QTest::addColumn<std::optional<ServerEntry>>("serverEntry");
        QTest::addColumn<bool>("shows");
        QTest::newRow("enabled, direct server") << std::optional(enabled()) << std::optional(entry(false)) << true;
        QTest::newRow("enabled, no entry") << std::optional(enabled()) << std::optional<ServerEntry>() << true;
        QTest::newRow("enabled, relayed server") << std::optional(enabled()) << std::optional(entry(true)) << false;
        QTest::newRow("disabled") << std::optional(enabled(false)) << std::optional(entry(false)) << false;
        QTest::newRow("status unknown") << std::optional<RelayStatusInfo>() << std::optional(entry(false)) << false;
    }
    void showsOffer()
    {
        QFETCH(std::optional<RelayStatusInfo>, status);
        QFETCH(std::optional<ServerEntry>, serverEntry);
        QFETCH(bool, shows);
        QCOMPARE(RelayPairingQRModel::showsOffer(status, serverEntry), shows);
        // The model holds no offer here, so block() must come to the same decision as the static
        // rule: hidden exactly when showsOffer() is false.
        const RelayPairingQRModel model(status);
        QCOMPARE(model.block(serverEntry, kNow).content != Block::Content::hidden, shows);
    }

    // One model is taken through its states in order, and each step builds on the offer left by
    // the one before. Expiry is reached by passing a later time, not by waiting.
    void blockStates()
    {
        RelayPairingQRModel model(enabled());
        const std::optional<ServerEntry> direct = entry(false);

        Block b = model.block(direct, kNow);
        QCOMPARE(b.content, Block::Content::newCode);
        QCOMPARE(b.buttonTitle, QStringLiteral("Show QR code"));
        QCOMPARE(b.rowID, QStringLiteral("relay-qr-show"));
        QVERIFY(b.buttonEnabled);
        QVERIFY(!b.showsProgress);

        // 125,000 ms are 125 s, which the line shows as 2:05.
        model.setOffer(offerExpiringIn(125'000));
        b = model.block(direct, kNow);
        QCOMPARE(b.content, Block::Content::code);
        QCOMPARE(b.offer, model.offer());
        QCOMPARE(b.expiryLine, QStringLiteral("Expires in 2:05"));
        QVERIFY(!b.showsNotConnected);
        // With 125,000 - 124,800 = 200 ms left the line reads 0:01: a started second counts as a
        // whole one, so a code still on show does not read 0:00.
        QCOMPARE(model.block(direct, kNow + 124'800).expiryLine, QStringLiteral("Expires in 0:01"));

        // At the expiry itself the offer counts as expired.
        b = model.block(direct, kNow + 125'000);
        QCOMPARE(b.content, Block::Content::newCode);
        // The model still holds the expired offer, and that sets this state apart from the first
        // one: another title and another row ID.
        QCOMPARE(b.buttonTitle, QStringLiteral("Show a new QR code"));
        QCOMPARE(b.rowID, QStringLiteral("relay-qr-new"));

        // Not on the relay yet: the code still shows, with the warning.
        model.setOffer(offerExpiringIn(60'000, false));
        b = model.block(direct, kNow);
        QCOMPARE(b.content, Block::Content::code);
        QVERIFY(b.showsNotConnected);

        // An error shows under whatever else shows; a request disables the button.
        model.setOffer(std::nullopt);
        model.setError(QStringLiteral("broken"));
        model.setRequesting(true);
        b = model.block(direct, kNow);
        QCOMPARE(b.error, QStringLiteral("broken"));
        QVERIFY(!b.buttonEnabled);
        QVERIFY(b.showsProgress);
    }

    void settersNotifyOnlyOnChange()
    {
        // Starts with no status, offer or error, so the first call of each of those setters is a
        // real change and the repeated one is not.
        RelayPairingQRModel model;
        QSignalSpy status(&model, &RelayPairingQRModel::statusChanged);
        QSignalSpy offer(&model, &RelayPairingQRModel::offerChanged);
        QSignalSpy error(&model, &RelayPairingQRModel::errorChanged);
        QSignalSpy requesting(&model, &RelayPairingQRModel::isRequestingChanged);
        model.setStatus(enabled());
        model.setStatus(enabled());
        model.setOffer(offerExpiringIn(1));
        model.setOffer(offerExpiringIn(1));
        model.setError(QStringLiteral("e"));
        model.setError(QStringLiteral("e"));
        // A new model is not requesting, so setting false changes nothing and the signal count
        // stays at 0.
        model.setRequesting(false);
        QCOMPARE(status.size(), 1);
        QCOMPARE(offer.size(), 1);
        QCOMPARE(error.size(), 1);
        QCOMPARE(requesting.size(), 0);
    }

    void requestsAgainstTheServer()
    {
        // Clock, server and secrets are declared before the pairing model built on them, so they
        // are destroyed after it.
        VirtualClock clock;
        TestSessionServer server;
        QVERIFY(server.listen());
        MemorySecretStore secrets;
        const QUrl base = server.baseUrl();
        PairingModel pairing([base] { return base; }, KeychainTokenStore(secrets),
            PairingModel::defaultMakeAPI(secrets, clock), [] { return QString(); });
        server.setReply("GET", "/api/devices", TestSessionServer::Reply::json(QJsonArray {}));
        const QJsonObject offer { { "url", "halvery://pair?v=1&s=abc" }, { "expiresAt", kNow + 60'000 },
            { "relayConnected", false } };
        server.setReply("POST", "/api/relay/pairing-offer", TestSessionServer::Reply::json(offer));

        RelayPairingQRModel model(enabled());
        // Ties the model to the pairing model. The last step needs this, as noteCodeUsed() is
        // called on the pairing model alone.
        model.follow(pairing);

        // A second press while the first request runs starts nothing.
        auto first = start(model.showQRCode(pairing));
        // The flag is already set when start() returns, before the reply is handled. The second
        // press depends on it to be turned away.
        QVERIFY(model.isRequesting());
        await(model.showQRCode(pairing));
        result(first);
        // Two presses, one request: the second returned without reaching the server, and result()
        // then let the first finish.
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(!model.isRequesting());
        QCOMPARE(model.offer()->url, QUrl("halvery://pair?v=1&s=abc"));
        QVERIFY(!model.offer()->relayConnected);

        // A failure keeps the offer and shows the server's text.
        server.setReply("POST", "/api/relay/pairing-offer", TestSessionServer::Reply::error(503, "down"));
        await(model.showQRCode(pairing));
        // The text is built around the status code, here 503.
        QCOMPARE(model.error(), QStringLiteral("The server had a problem (503). Try again."));
        QVERIFY(model.offer());

        // The next press clears the error at once.
        auto again = start(model.showQRCode(pairing));
        // Checked before result(), while the request is still running, so the clearing belongs to
        // the press and not to the reply. The server still answers 503, so the error is back once
        // the request ends.
        QCOMPARE(model.error(), std::nullopt);
        result(again);
        QVERIFY(model.error());

        // A used pairing code clears offer and error.
        pairing.noteCodeUsed();
        QCOMPARE(model.offer(), std::nullopt);
        QCOMPARE(model.error(), std::nullopt);
        // With the offer gone, not merely expired, the title returns to that of a block that has
        // had no code.
        QCOMPARE(model.block(entry(false), kNow).buttonTitle, QStringLiteral("Show QR code"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below it.
HALVERY_TEST(RelayPairingQRModelTest);
#include "tst_relaypairingqrmodel.moc"
