/*
 * Runs the same texts through two readers, one for links and typed addresses and one for scanned
 * codes. The readers may word a refusal differently, but they must accept the same links and
 * produce the same offer. Results are reduced to short texts so that one table can hold both
 * expectations. The last test covers the state object that holds a pending offer and signals only
 * real changes.
 */
#include "PairingSamples.h"
#include "support/TestMain.h"

#include "net/relay/PairingLinks.h"
#include "net/relay/ScannedPairing.h"
#include "store/pairing/PairingLinkState.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {
// "pairing", "address" or the refusal's text.
QString describe(const PairingLinks::Input &input)
{
    if (std::holds_alternative<PairingLinks::Pairing>(input.value))
        return QStringLiteral("pairing");
    // A refusal carries an error code, which is turned into the text that the table expects.
    if (const auto *refused = std::get_if<PairingLinks::PairingError>(&input.value))
        return pairingOfferErrorText(refused->error);
    return QStringLiteral("address");
}

// "relay" or the failure's message.
QString describe(const ScannedPairing &scanned)
{
    if (std::holds_alternative<ScannedPairing::Relay>(scanned.value))
        return QStringLiteral("relay");
    // Throws if the result is neither a relay nor a failure, so an unexpected kind fails the test
    // instead of passing unseen.
    return std::get<ScannedPairing::Failure>(scanned.value).message;
}

PairingOffer validOffer(const LinkItems &changes = {})
{
    // Throws when the link is refused, so the changes must leave it valid. Parsing uses the same
    // fixed time as the tests, which keeps the expiry of the sample in the future.
    return std::get<PairingOffer>(PairingOffer::parse(pairingLink(changes), kNowMs));
}
} // namespace

class PairingLinksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classifies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link"); // PairingLinks::classify
        QTest::addColumn<QString>("scanned"); // ScannedPairing::classify

        const QString notHalvery = QStringLiteral("Not a Halvery pairing code");
        const QString older = QStringLiteral("This QR code comes from an older Halvery. Update the app on the computer, then "
                                             "scan the QR code in Settings > Pairing.");
        QTest::newRow("valid") << pairingLink() << "pairing"
                               << "relay";
        // Blanks and line breaks around the link are ignored.
        QTest::newRow("blanks and newline") << QString("  " + pairingLink() + "\n") << "pairing"
                                            << "relay";
        // Relay links need the scheme in lower case. The link reader still sees this as a failed
        // pairing link and does not pass it on as an address.
        QTest::newRow("capital scheme") << pairingLink({}, "HALVERY://pair") << notHalvery << notHalvery;
        // The host has to match as a whole: "pairing" begins with "pair" but is refused.
        QTest::newRow("longer host") << pairingLink({}, "halvery://pairing") << notHalvery << notHalvery;
        // The link reader leaves text that is no pairing link to be treated as an address. The
        // scanner has no such way out and refuses it.
        QTest::newRow("host and port") << "mac.example.com:8443"
                                       << "address" << notHalvery;
        QTest::newRow("empty") << ""
                               << "address" << notHalvery;
        // The app's own scheme is not enough to make a pairing link, so another host under it is
        // not reported as a bad one.
        QTest::newRow("session link") << "halvery://session/abc"
                                      << "address" << notHalvery;
        QTest::newRow("newer version") << pairingLink({ { "v", "2" } }) << "Update Halvery to pair with this computer"
                                       << "Update Halvery to pair with this computer";
        // The expiry is in seconds and the clock in milliseconds: 1600000000 becomes
        // 1600000000000, which is before 1700000000000. The valid sample expires 600 seconds after
        // that time.
        QTest::newRow("expired") << pairingLink({ { "exp", "1600000000" } })
                                 << "This QR code expired. Show a new one on the computer"
                                 << "This QR code expired. Show a new one on the computer";
        QTest::newRow("older direct link")
            << "halvery://pair?url=https%3A%2F%2Fmac.local%3A8443&code=123456" << notHalvery << older;
        // Unlike relay links, the older form is recognized in capitals, with an extra path and
        // with its items in any order.
        QTest::newRow("older direct link, capitals") << "HALVERY://PAIR/x?code=1&url=u" << notHalvery << older;
        // The older form needs both url and code. With url alone the scanner gives the general
        // refusal, not the advice to update.
        QTest::newRow("older link without code")
            << "halvery://pair?url=https%3A%2F%2Fmac.local" << notHalvery << notHalvery;
        // The relay items decide: a complete relay link is not mistaken for the older form because
        // it also has url and code.
        QTest::newRow("relay link with url and code")
            << pairingLink({ { "url", "https%3A%2F%2Fmac.local%3A8443" }, { "code", "123456" } }) << "pairing"
            << "relay";
        // The same holds when the relay link is refused: the reason given is the expiry, not an
        // older version.
        QTest::newRow("expired relay link with url and code")
            << pairingLink({ { "code", "1" }, { "exp", "1600000000" }, { "url", "u" } })
            << "This QR code expired. Show a new one on the computer"
            << "This QR code expired. Show a new one on the computer";
    }

    void classifies()
    {
        QFETCH(QString, text);
        QFETCH(QString, link);
        QFETCH(QString, scanned);

        const PairingLinks::Input input = PairingLinks::classify(text, kNowMs);
        const ScannedPairing read = ScannedPairing::classify(text, kNowMs);
        QCOMPARE(describe(input), link);
        QCOMPARE(describe(read), scanned);
        // Both take exactly the same links, with the same offer.
        const auto *pairing = std::get_if<PairingLinks::Pairing>(&input.value);
        const auto *relay = std::get_if<ScannedPairing::Relay>(&read.value);
        // Compared as booleans first, so that relay is known to be set before it is dereferenced
        // below.
        QCOMPARE(bool(pairing), bool(relay));
        if (pairing) {
            // The expected offer comes from the unchanged link, so surrounding blanks and extra
            // items must leave no trace in it.
            QCOMPARE(pairing->offer, validOffer());
            QCOMPARE(relay->offer, pairing->offer);
        }
    }

    void pendingNotifiesOnlyOnChange()
    {
        PairingLinkState state;
        QSignalSpy pending(&state, &PairingLinkState::pendingChanged);
        QSignalSpy shown(&state, &PairingLinkState::isConfirmShownChanged);

        // There is no pending offer at the start, so setting none again sends no signal.
        state.setPending(std::nullopt);
        state.setPending(validOffer());
        // A separately parsed offer with the same values: the comparison goes by content, not by
        // object. Three calls so far give one signal.
        state.setPending(validOffer());
        QCOMPARE(pending.count(), 1);
        state.setPending(validOffer({ { "name", "Other" } }));
        QCOMPARE(pending.count(), 2);
        QCOMPARE(state.pending()->macName, std::optional<QString>(QStringLiteral("Other")));
        state.setPending(std::nullopt);
        QCOMPARE(pending.count(), 3);

        // Not shown is the starting state, so of these three calls only the second is a change.
        state.setConfirmShown(false);
        state.setConfirmShown(true);
        state.setConfirmShown(true);
        QCOMPARE(shown.count(), 1);
        // Compares addresses: each call must return the same object. The counts above use a local
        // state, so they do not touch the shared one.
        QCOMPARE(&PairingLinkState::shared(), &PairingLinkState::shared());
    }
};

HALVERY_TEST(PairingLinksTest);
#include "tst_pairinglinks.moc"
