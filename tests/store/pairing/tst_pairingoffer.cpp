/*
 * Parses pairing links against a fixed current time and compares each result with an expected
 * text. A table of links feeds one test: every row changes a valid sample link in some respect and
 * names the outcome, which is "ok" or the text of one of three errors, and the computer name it
 * should yield. The order of checks shows in rows with two faults: a newer version outranks
 * everything else wrong with the link, and a malformed item outranks an expired one. Further tests
 * cover huge input, the values kept from a link and the error texts.
 */
#include "PairingSamples.h"
#include "support/TestMain.h"

#include "net/relay/PairingOffer.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {
const QString kOk = QStringLiteral("ok");
// Stands for an offer without a name, so a plain string column can expect its absence. An empty
// name in a link must also end up as this and not as "".
const QString kNoName = QStringLiteral("<none>");

// Turns either side of the result into one string, so accepted and refused links share a single
// column and a mismatch prints readable text.
QString outcome(const PairingOfferResult &result)
{
    if (const auto *error = std::get_if<PairingOfferError>(&result))
        return pairingOfferErrorText(*error);
    return kOk;
}
} // namespace

class PairingOfferTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected"); // "ok" or the error's text
        QTest::addColumn<QString>("name"); // the offer's Mac name, "<none>" when absent

        // Spelled out here instead of taken from pairingOfferErrorText(), so a changed text shows
        // up as a failure.
        const QString notHalvery = QStringLiteral("Not a Halvery pairing code");
        const QString needsUpdate = QStringLiteral("Update Halvery to pair with this computer");
        const QString expired = QStringLiteral("This QR code expired. Show a new one on the computer");
        auto row = [](const char *tag, const QString &link, const QString &expected, const QString &name = kNoName) {
            QTest::newRow(tag) << link << expected << name;
        };

        row("valid", pairingLink(), kOk, "Studio Mac");
        row("path slash", pairingLink({}, "halvery://pair/"), kOk, "Studio Mac");
        // Versions are compared as numbers: 0 and "001" pass, and 2 asks for an update further
        // down.
        row("version 0", pairingLink({ { "v", "0" } }), kOk, "Studio Mac");
        row("version leading zeros", pairingLink({ { "v", "001" } }), kOk, "Studio Mac");
        // An unknown item may appear twice, while a known one may not: see "room twice" below.
        row("unknown item twice", pairingLink({ { "x", "1" } }) + "&x=2", kOk, "Studio Mac");
        row("item names are case-sensitive", pairingLink({ { "V", "9" } }), kOk, "Studio Mac");
        row("items in another order",
            "halvery://pair?exp=" + kExp + "&secret=" + kSecret + "&key=" + kKey + "&room=" + kRoom + "&relay=" + kRelay
                + "&v=1",
            kOk);
        row("blanks and newline around", "  " + pairingLink() + "\n", kOk, "Studio Mac");

        row("other path", pairingLink({}, "halvery://pair/x"), notHalvery);
        // Scheme and host are compared exactly, although URLs in general ignore case there. A
        // parser that lower-cases them first would let this row and the next pass.
        row("scheme upper case", pairingLink({}, "HALVERY://pair"), notHalvery);
        row("host upper case", pairingLink({}, "halvery://PAIR"), notHalvery);
        row("longer host", pairingLink({}, "halvery://pairing"), notHalvery);
        row("other scheme", pairingLink({}, "https://pair"), notHalvery);
        row("no host", pairingLink({}, "halvery:pair"), notHalvery);
        row("not a url", "halvery://pair?v=1 relay", notHalvery);
        row("empty", "", notHalvery);
        row("room twice", pairingLink() + "&room=" + kRoom, notHalvery);
        // Pads the end of the link with "x" to an exact length. The name still comes out as
        // "Studio Mac", so the padding touches no value that is read: 4096 characters pass and
        // 4097 do not.
        row("link of 4096 characters", pairingLink({ { "x", "" } }).leftJustified(4096, u'x'), kOk, "Studio Mac");
        row("link over 4096 characters", pairingLink({ { "x", "" } }).leftJustified(4097, u'x'), notHalvery);

        row("version 2", pairingLink({ { "v", "2" } }), needsUpdate);
        // The version is judged first, since a newer format may have other items. That is why a
        // missing relay or a past expiry does not change the answer.
        row("version 2 without relay", pairingLink({ { "v", "2" }, { "relay", "-" } }), needsUpdate);
        row("version 2 expired", pairingLink({ { "v", "2" }, { "exp", "1" } }), needsUpdate);
        row("version missing", pairingLink({ { "v", "-" } }), notHalvery);
        // "%2B" decodes to a plus sign. Number parsers often accept "+1", but only digits are
        // allowed here.
        row("version plus sign", pairingLink({ { "v", "%2B1" } }), notHalvery);
        row("version empty", pairingLink({ { "v", "" } }), notHalvery);
        row("version without =", pairingLink({ { "v", QString() } }), notHalvery);
        row("version decimal point", pairingLink({ { "v", "1.0" } }), notHalvery);
        // This is 2 to the power of 64. Wrapped into 64 bits it would become 0, which is an
        // accepted version, so overflow has to be refused.
        row("version beyond 64 bits", pairingLink({ { "v", "18446744073709551616" } }), notHalvery);

        row("relay with port", pairingLink({ { "relay", "relay.example.com:443" } }), kOk, "Studio Mac");
        row("relay upper-case letter", pairingLink({ { "relay", "Relay.example.com" } }), notHalvery);
        row("relay port 0", pairingLink({ { "relay", "relay.example.com:0" } }), notHalvery);
        row("relay empty port", pairingLink({ { "relay", "relay.example.com:" } }), notHalvery);
        row("relay two colons", pairingLink({ { "relay", "relay.example.com:1:2" } }), notHalvery);
        // "%5B::1%5D" decodes to "[::1]". The loopback address is the one accepted in brackets;
        // "[::2]" in the next row is refused.
        row("relay loopback v6 with port", pairingLink({ { "relay", "%5B::1%5D:8080" } }), kOk, "Studio Mac");
        row("relay other v6", pairingLink({ { "relay", "%5B::2%5D:8080" } }), notHalvery);
        row("relay text after bracket", pairingLink({ { "relay", "%5B::1%5D8080" } }), notHalvery);
        row("relay localhost 65535", pairingLink({ { "relay", "localhost:65535" } }), kOk, "Studio Mac");
        row("relay port 65536", pairingLink({ { "relay", "localhost:65536" } }), notHalvery);
        // The port is read as a number, so "0443" is 443. Its range is 1 to 65535, as the rows for
        // 0, 65535 and 65536 show.
        row("relay port leading zero", pairingLink({ { "relay", "localhost:0443" } }), kOk, "Studio Mac");
        row("relay ipv4 as name", pairingLink({ { "relay", "10.0.0.5" } }), kOk, "Studio Mac");
        // A label between dots may have up to 63 characters, the limit of DNS.
        row("relay label 63", pairingLink({ { "relay", QString(63, u'a') + ".com" } }), kOk, "Studio Mac");
        row("relay label 64", pairingLink({ { "relay", QString(64, u'a') + ".com" } }), notHalvery);
        row("relay label ends with -", pairingLink({ { "relay", "relay-.example.com" } }), notHalvery);
        row("relay label begins with -", pairingLink({ { "relay", "-relay.example.com" } }), notHalvery);
        row("relay trailing dot", pairingLink({ { "relay", "relay.example.com." } }), notHalvery);
        row("relay missing", pairingLink({ { "relay", "-" } }), notHalvery);

        // 22 base64url characters carry 132 bits, four more than 16 bytes need. Those four must be
        // zero; a final "B" has the value 1 and sets one of them, giving a second spelling of the
        // same bytes.
        row("room bad last character", pairingLink({ { "room", "AQIDBAUGBwgJCgsMDQ4PEB" } }), notHalvery);
        row("room too short", pairingLink({ { "room", "AQIDBAUGBwgJCgsMDQ4PA" } }), notHalvery);
        row("room missing", pairingLink({ { "room", "-" } }), notHalvery);
        row("key with =", pairingLink({ { "key", kKey.left(42) + "%3D" } }), notHalvery);
        // "+" belongs to the ordinary base64 alphabet; the URL form uses "-" in its place.
        row("key with +", pairingLink({ { "key", "%2B" + kKey.mid(1) } }), notHalvery);
        row("key too short", pairingLink({ { "key", kKey.left(42) } }), notHalvery);
        // 43 characters carry 258 bits for 32 bytes, so the last two bits are spare. "N" is 13,
        // binary 001101, and its low bits 01 are not zero.
        row("key stray bits", pairingLink({ { "key", kKey.left(42) + "N" } }), notHalvery);
        row("secret padded", pairingLink({ { "secret", kSecret + "%3D%3D" } }), notHalvery);
        row("secret missing", pairingLink({ { "secret", "-" } }), notHalvery);

        // The expiry is the first second at which the link no longer works, so a time equal to now
        // has already expired and one second more is enough.
        row("expiry equals now", pairingLink({ { "exp", "1700000000" } }), expired);
        row("expiry one second later", pairingLink({ { "exp", "1700000001" } }), kOk, "Studio Mac");
        row("expiry not a number", pairingLink({ { "exp", "-1" } }), notHalvery);
        row("expiry missing", pairingLink({ { "exp", "-" } }), notHalvery);
        // A bad key is reported before the expiry, so the user is not sent for a new code when the
        // link was never valid.
        row("expired with bad key", pairingLink({ { "exp", "1" }, { "key", "x" } }), notHalvery);
        row("expiry a day later", pairingLink({ { "exp", "1700086400" } }), kOk, "Studio Mac");
        // An expiry may lie at most 86400 seconds ahead, one day; 86401 makes the link invalid
        // rather than expired.
        row("expiry past a day later", pairingLink({ { "exp", "1700086401" } }), notHalvery);
        row("expiry beyond any date", pairingLink({ { "exp", "99999999999999999" } }), notHalvery);
        row("expiry beyond a 64-bit count", pairingLink({ { "exp", QString(40, u'9') } }), notHalvery);

        row("name trimmed of blank and newline", pairingLink({ { "name", "%20Studio%0A" } }), kOk, "Studio");
        // "%07" is a control character and "%E2%80%8B" the zero-width space. Both are taken out
        // and the rest of the name is kept.
        row("name loses control and format characters", pairingLink({ { "name", "St%07udio%E2%80%8B" } }), kOk,
            "Studio");
        row("name of 64 characters", pairingLink({ { "name", QString(64, u'n') } }), kOk, QString(64, u'n'));
        // A name that is too long is dropped as a whole, not cut to 64, and the link itself stays
        // valid.
        row("name of 65 characters", pairingLink({ { "name", QString(65, u'n') } }), kOk);
        // "e" with a combining accent is two UTF-16 units but one perceived character, so 128
        // units still count as 64.
        row("name of 64 perceived characters", pairingLink({ { "name", QString("e%CC%81").repeated(64) } }), kOk,
            QString::fromUtf8("e\xCC\x81").repeated(64));
        // This is a single perceived character made of 301 units, and yet the name is dropped:
        // counting perceived characters alone does not bound its size.
        row("one letter under 300 accents", pairingLink({ { "name", "e" + QString("%CC%81").repeated(300) } }), kOk);
        row("64 emoji of two units each", pairingLink({ { "name", QString("%F0%9F%98%80").repeated(64) } }), kOk,
            QString::fromUtf8("\xF0\x9F\x98\x80").repeated(64));
        row("empty name", pairingLink({ { "name", "" } }), kOk);
        row("no name", pairingLink({ { "name", "-" } }), kOk);
    }

    // The outcome is compared first and ends the row on a mismatch. The name is checked only if
    // the link was accepted.
    void parsesLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, expected);
        QFETCH(QString, name);

        const PairingOfferResult result = PairingOffer::parse(link, kNowMs);
        QCOMPARE(outcome(result), expected);
        if (const auto *offer = std::get_if<PairingOffer>(&result))
            QCOMPARE(offer->macName.value_or(kNoName), name);
    }

    // A huge pasted text is refused before anything reads it.
    void hugeTextsAreRefusedAtOnce()
    {
        // Two million accents of six characters each make a link of about 12 million characters.
        // The text and the URL overload must both refuse it by length, before decoding the name.
        const QString link = pairingLink({ { "name", "e" + QString("%CC%81").repeated(2'000'000) } });
        QCOMPARE(outcome(PairingOffer::parse(link, kNowMs)), QStringLiteral("Not a Halvery pairing code"));
        QCOMPARE(outcome(PairingOffer::parse(QUrl(link), kNowMs)), QStringLiteral("Not a Halvery pairing code"));
    }

    void keepsTheLinkValues()
    {
        const auto result = PairingOffer::parse(pairingLink(), kNowMs);
        const auto *offer = std::get_if<PairingOffer>(&result);
        QVERIFY(offer);
        QCOMPARE(offer->route, (RelayRoute { kRelay, kRoom, kKey }));
        QCOMPARE(offer->secret, kSecret);
        // The offer is identified by its secret.
        QCOMPARE(offer->id(), kSecret);
        // Milliseconds, while the link's "exp" counts seconds.
        QCOMPARE(offer->expiresAt, 1700000600000.0);
        QCOMPARE(offer->macName, std::optional<QString>(QStringLiteral("Studio Mac")));
        // The same link given as a URL.
        QCOMPARE(PairingOffer::parse(QUrl(pairingLink()), kNowMs), result);
    }

    void errorTexts()
    {
        QCOMPARE(pairingOfferErrorText(PairingOfferError::needsUpdate),
            QStringLiteral("Update Halvery to pair with this computer"));
        QCOMPARE(pairingOfferErrorText(PairingOfferError::expired),
            QStringLiteral("This QR code expired. Show a new one on the computer"));
        QCOMPARE(pairingOfferErrorText(PairingOfferError::notHalvery), QStringLiteral("Not a Halvery pairing code"));
    }
};

HALVERY_TEST(PairingOfferTest);
#include "tst_pairingoffer.moc"
