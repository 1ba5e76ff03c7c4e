// Push keys and sealed payloads: base64url, the key and key id derived from
// fixed private keys (vectors computed once with python3-cryptography and
// kept beside this file), the envelope, the payload JSON, the user info and
// the push key stores.

#include "support/AwaitTask.h"
#include "support/TestMain.h"

#include "net/push/PushKeyDerivation.h"
#include "net/push/PushKeyStore.h"
#include "net/push/PushPayload.h"
#include "net/relay/Base64URL.h"

#include <QtCore/QFile>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Refused text becomes empty bytes instead of a crash, so a bad field in the case file shows up
// later as a failed key check or comparison.
QByteArray b64(const QString &text)
{
    return Base64URL::decode(text).value_or(QByteArray());
}

// The case file beside this source (HALVERY_PUSH_VECTORS points elsewhere).
QString vectorsPath()
{
    // Being set is enough: a variable set to empty text still replaces the default path, and
    // vectors() then finds nothing to open.
    if (qEnvironmentVariableIsSet("HALVERY_PUSH_VECTORS"))
        return qEnvironmentVariable("HALVERY_PUSH_VECTORS");
    // The build names sources by their absolute paths.
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("push_vectors.json"));
}

// Reads the file again on every call. A file that cannot be opened, or whose top level is not an
// array, gives an empty array and no error.
QJsonArray vectors()
{
    QFile file(vectorsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

} // namespace

// Lets the optional pass through a test data column as a QVariant. It has to stand at file scope,
// outside the unnamed namespace and ahead of the first use.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class PushCryptoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In the bytes column an empty optional means the text must be refused. The first row differs
    // from that: empty text is accepted and gives a present value of no bytes.
    void base64url_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        QTest::newRow("empty") << "" << std::optional(QByteArray());
        // '_' is 63 and 'w' is 48, so the bits are 111111 110000: one byte of 0xff and four spare
        // zero bits.
        QTest::newRow("one byte") << "_w" << std::optional(QByteArray("\xff", 1));
        QTest::newRow("url alphabet") << "-_-_" << std::optional(QByteArray("\xfb\xff\xbf", 3));
        // Four characters make three bytes; the fifth carries only six bits, too few for another
        // byte.
        QTest::newRow("one left over") << "AAAAA" << std::optional<QByteArray>();
        QTest::newRow("space") << "AA AA" << std::optional<QByteArray>();
        QTest::newRow("plus") << "+w" << std::optional<QByteArray>();
        QTest::newRow("slash") << "/w" << std::optional<QByteArray>();
        QTest::newRow("padding") << "_w==" << std::optional<QByteArray>();
        // 'x' is 49, one more than the 'w' above, so the four spare bits are 0001 instead of zero.
        // Refusing them leaves a byte string with a single spelling.
        QTest::newRow("stray trailing bits") << "_x" << std::optional<QByteArray>();
        // 22 characters hold 132 bits: 16 bytes and four spare bits, which the final 'A' leaves
        // zero.
        QTest::newRow("22 characters") << "V9efso-kG8FlRzGVvxeuQA"
                                       << std::optional(QByteArray::fromHex("57d79fb28fa41bc165473195bf17ae40"));
    }
    void base64url()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QByteArray>, bytes);
        QCOMPARE(Base64URL::decode(text), bytes);
        // 43 characters hold 258 bits, which is 32 bytes and two spare bits. A refusal would show
        // here as size 0.
        QCOMPARE(Base64URL::decode(QString(43, u'A')).value_or(QByteArray()).size(), 32);
    }

    // Takes the case file's private key, server key and room through the derivation, then uses the
    // derived key and kid, not the ones in the file, to open the sealed text. So the derivation
    // and the opening are also checked against one another.
    void derivesTheKnownKeysAndKids()
    {
        const QJsonArray cases = vectors();
        // Without this an absent case file would pass, as the loop would run zero times.
        QVERIFY(!cases.isEmpty());
        for (const QJsonValue &value : cases) {
            const QJsonObject c = value.toObject();
            const auto device = NoiseIK::PrivateKey::fromRaw(b64(c[u"devicePrivate"].toString()));
            QVERIFY(device);
            const auto derived = PushKeyDerivation::derive(
                *device, b64(c[u"serverPublic"].toString()), b64(c[u"room"].toString()));
            // derive() returns a variant: Derived on success, a QString when it refuses.
            QVERIFY(std::holds_alternative<PushKeyDerivation::Derived>(derived));
            const auto &d = std::get<PushKeyDerivation::Derived>(derived);
            QCOMPARE(d.kid, c[u"kid"].toString());
            // The length is pinned apart from the comparison, so a case file holding a kid of
            // another length cannot pass just by agreeing with the code.
            QCOMPARE(d.kid.size(), 22);
            QCOMPARE(d.key, b64(c[u"key"].toString()));
            // The sender's envelope opens to its JSON.
            const std::optional<QByteArray> plain = PushPayloadCrypto::open(c[u"enc"].toString(), d.kid, d.key);
            QCOMPARE(plain, std::optional(c[u"plaintext"].toString().toUtf8()));
        }
        QCOMPARE(PushKeyDerivation::infoPrefix().size(), 18);
    }

    void refusesBadServerKeys()
    {
        // The device key stays the same and well formed, so the refusals below are down to the
        // server key: first one byte short of 32, then the right length with a bad value.
        const auto device = NoiseIK::PrivateKey::fromRaw(QByteArray(32, '\x11'));
        QVERIFY(std::holds_alternative<QString>(PushKeyDerivation::derive(*device, QByteArray(31, '\1'), "r")));
        // The all-zero point gives an all-zero secret: refused.
        QVERIFY(std::holds_alternative<QString>(PushKeyDerivation::derive(*device, QByteArray(32, '\0'), "r")));
    }

    // A row names one change to an envelope that otherwise opens. The unchanged row is the
    // control: without it the refusals would prove nothing, since an opener that refused
    // everything would pass them.
    void envelopes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("opens");
        QTest::newRow("as sent") << "none" << true;
        // The right key is kept here, so the refusal shows that the kid takes part in the opening
        // itself and does not merely serve to look up a key.
        QTest::newRow("another kid") << "kid" << false;
        QTest::newRow("version 2") << "version" << false;
        QTest::newRow("a changed byte") << "flip" << false;
        // The smallest envelope is 1 version byte, 12 nonce bytes and a 16 byte tag, 29 in all; 28
        // is one short.
        QTest::newRow("28 bytes") << "short" << false;
        QTest::newRow("padded text") << "padding" << false;
        QTest::newRow("another key") << "key" << false;
    }
    void envelopes()
    {
        QFETCH(QString, change);
        QFETCH(bool, opens);
        // This case is the one that gets changed. The "kid" and "key" rows borrow from the second
        // case, so the file needs at least two, with different kids and keys.
        const QJsonObject c = vectors().first().toObject();
        QString kid = c[u"kid"].toString();
        QByteArray key = b64(c[u"key"].toString());
        QByteArray envelope = b64(c[u"enc"].toString());
        if (change == u"kid")
            kid = vectors().at(1).toObject()[u"kid"].toString();
        else if (change == u"version")
            envelope[0] = 2;
        else if (change == u"flip")
            envelope[20] = char(envelope[20] ^ 1);
        else if (change == u"short")
            envelope.truncate(28);
        else if (change == u"key")
            key = b64(vectors().at(1).toObject()[u"key"].toString());
        // The envelope is encoded again after the byte changes. The padding sign is added only
        // afterwards because it alters the text and not the bytes, so that row tests the
        // strictness of the decoder.
        QString text = Base64URL::encode(envelope);
        if (change == u"padding")
            text += u'=';
        QCOMPARE(PushPayloadCrypto::open(text, kid, key).has_value(), opens);
    }

    // Covers two things: an envelope of the least length with a wrong tag is refused, and the
    // opener goes from a notification's fields to a payload by fetching the key from the store.
    void anEmptyCiphertextOpensButIsNoPayload()
    {
        // 29 bytes: version, nonce, no ciphertext, the tag of nothing.
        const QJsonObject c = vectors().first().toObject();
        const QByteArray key = b64(c[u"key"].toString());
        InMemoryPushKeyStore keys;
        // The key has to be stored under its kid before the opener runs, as the kid is all the
        // notification carries to find it by.
        await(keys.write(key, c[u"kid"].toString()));
        QByteArray envelope = b64(c[u"enc"].toString());
        // left(13) keeps the version and nonce, and 16 zero bytes take the tag's place. That makes
        // 29 bytes, long enough to pass a length check, so it is the tag that decides.
        QCOMPARE(PushPayloadCrypto::open(Base64URL::encode(envelope.left(13) + QByteArray(16, '\0')),
                     c[u"kid"].toString(), key),
            std::nullopt); // the tag of the empty text differs
        const PushNotificationOpener opener(keys);
        const QVariantMap sealed { { QStringLiteral("kid"), c[u"kid"].toString() },
            { QStringLiteral("enc"), c[u"enc"].toString() } };
        const std::optional<PushPayload> payload = await(opener.open(sealed));
        QVERIFY(payload);
        // "T0" and "S0" come from the plaintext of the first case; reordering the case file breaks
        // these two lines.
        QCOMPARE(payload->title, std::optional<QString>("T0"));
        QCOMPARE(payload->userInfoDictionary().value(QStringLiteral("sessionId")).toString(), QStringLiteral("S0"));
        // A missing kid and a kid with no stored key both end in no payload. Neither may throw,
        // since an exception would fail the test here.
        QVERIFY(!await(opener.open({ { QStringLiteral("enc"), c[u"enc"].toString() } })));
        QVERIFY(!await(opener.open({ { QStringLiteral("kid"), QStringLiteral("unknown") },
            { QStringLiteral("enc"), c[u"enc"].toString() } })));
    }

    // An empty title column stands for an absent title, and it is not looked at in rows that do
    // not decode.
    void payloadJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("title");
        QTest::newRow("alert") << QByteArray(R"({"kind":"alert","title":"T","body":"B"})") << true << "T";
        QTest::newRow("clear drops the title") << QByteArray(R"({"kind":"clear","title":"T"})") << true << "";
        // A title of the wrong type costs only the title, while a kind of the wrong type, further
        // down, costs the whole payload.
        QTest::newRow("a number title") << QByteArray(R"({"kind":"alert","title":5})") << true << "";
        QTest::newRow("no kind") << QByteArray(R"({"title":"T"})") << false << "";
        QTest::newRow("another kind") << QByteArray(R"({"kind":"nudge"})") << false << "";
        QTest::newRow("a kind that is no text") << QByteArray(R"({"kind":1})") << false << "";
        QTest::newRow("an array") << QByteArray(R"([{"kind":"alert"}])") << false << "";
        QTest::newRow("empty") << QByteArray() << false << "";
    }
    void payloadJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(QString, title);
        const std::optional<PushPayload> payload = PushPayload::fromJson(json);
        QCOMPARE(payload.has_value(), decodes);
        if (payload)
            QCOMPARE(payload->title.value_or(QString()), title);
    }

    // Shows how JSON values map to variant types: whole numbers become integers, fractions stay
    // doubles, booleans stay booleans, and null, lists and objects are left out.
    void userInfoDictionary()
    {
        // 9007199254740992 is 2^53, where doubles stop telling neighbouring whole numbers apart.
        // It is whole, yet must stay a double, unlike 3 and -3.0.
        const std::optional<PushPayload> payload = PushPayload::fromJson(
            R"({"kind":"clear","title":"T","three":3,"minus":-3.0,"half":3.5,"big":9007199254740992,)"
            R"("yes":true,"no":false,"nothing":null,"list":[1],"object":{}})");
        QVERIFY(payload);
        // A clear payload drops its title field, as payloadJson checks, but the raw user info
        // still holds it.
        QCOMPARE(payload->userInfo.value(QStringLiteral("title")), PushPayloadValue { QStringLiteral("T") });
        const QVariantMap info = payload->userInfoDictionary();
        // The type is checked as well as the value, because toLongLong() would turn a double 3
        // into the same number.
        QCOMPARE(info.value(QStringLiteral("three")).typeId(), QMetaType::LongLong);
        QCOMPARE(info.value(QStringLiteral("three")).toLongLong(), 3);
        QCOMPARE(info.value(QStringLiteral("minus")).typeId(), QMetaType::LongLong);
        QCOMPARE(info.value(QStringLiteral("minus")).toLongLong(), -3);
        QCOMPARE(info.value(QStringLiteral("half")).typeId(), QMetaType::Double);
        QCOMPARE(info.value(QStringLiteral("big")).typeId(), QMetaType::Double);
        QCOMPARE(info.value(QStringLiteral("yes")).typeId(), QMetaType::Bool);
        QCOMPARE(info.value(QStringLiteral("no")), QVariant(false));
        QVERIFY(!info.contains(QStringLiteral("nothing")) && !info.contains(QStringLiteral("list"))
            && !info.contains(QStringLiteral("object")));
        QCOMPARE(info.value(QStringLiteral("kind")).toString(), QStringLiteral("clear"));
    }

    // Runs the keyring store on a secret store held in memory. The order of the writes matters:
    // the steps below build on what earlier ones left behind.
    void theKeyringStoreKeepsAKidIndex()
    {
        MemorySecretStore secrets;
        KeychainPushKeyStore store(secrets);
        // Spelled out as a literal because items are filed under this name, as the lookup below
        // shows. Under a changed name, keys saved earlier would not be found.
        QCOMPARE(KeychainPushKeyStore::defaultService(), QStringLiteral("io.corbelt.quorvane.push-key.io.corbelt.quorvane"));
        QVERIFY(await(store.allKids()).isEmpty());
        await(store.write(QByteArray(32, 'b'), QStringLiteral("kid-b")));
        // Seven bytes are accepted and come back unchanged: the store does not enforce a key
        // length.
        await(store.write(QByteArray(7, 'a'), QStringLiteral("kid-a")));
        // A second write under the same kid replaces the key and must not list the kid twice.
        await(store.write(QByteArray(32, 'B'), QStringLiteral("kid-b")));
        // kid-b was written first but comes second, so the list does not follow the order of
        // writing.
        QCOMPARE(await(store.allKids()), (QStringList { "kid-a", "kid-b" }));
        QCOMPARE(await(store.key(QStringLiteral("kid-a"))), std::optional(QByteArray(7, 'a')));
        QCOMPARE(await(store.key(QStringLiteral("kid-b"))), std::optional(QByteArray(32, 'B')));
        const auto item = secrets.item(KeychainPushKeyStore::defaultService(), QStringLiteral("kid-b"));
        QVERIFY(item);
        QCOMPARE(item->label, QStringLiteral("Halvery push key"));
        await(store.remove(QStringLiteral("kid-a")));
        // Removing a kid that was never stored is no error and leaves the index alone.
        await(store.remove(QStringLiteral("absent")));
        QCOMPARE(await(store.allKids()), QStringList { "kid-b" });
        QCOMPARE(await(store.key(QStringLiteral("kid-a"))), std::nullopt);
        // The 5 is followed all the way through: from the failing secret store into the error's
        // status and then into its text.
        secrets.failWrites = 5;
        const auto error = thrown<PushKeyStoreError>([&] { await(store.write("k", QStringLiteral("kid-c"))); });
        QVERIFY(error);
        QCOMPARE(error->status(), 5);
        QCOMPARE(error->errorDescription(), QStringLiteral("Could not save the push key in the keyring (status 5)."));
    }
};

HALVERY_TEST(PushCryptoTest);

#include "tst_pushcrypto.moc"
