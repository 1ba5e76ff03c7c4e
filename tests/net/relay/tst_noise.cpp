// Runs the published Noise test vectors of our suite through the initiator
// and the test responder. Vector files come from tests/net/relay/noise, or
// from the folder named by HALVERY_NOISE_VECTORS.

#include "net/relay/NoiseIK.h"
#include "support/NoiseResponder.h"
#include "support/TestMain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace halvery;
using namespace halvery::NoiseIK;

namespace {

// A field that is missing or not text gives empty bytes, just like a field that is present but
// empty. Callers that must tell these apart ask contains() first.
QByteArray noiseHex(const QJsonObject &o, const char *key)
{
    return QByteArray::fromHex(o.value(QLatin1String(key)).toString().toLatin1());
}

// Throws instead of using QVERIFY, which can only return from a function without a result. The
// field name goes into the message because several keys are read in a row.
PrivateKey key(const QJsonObject &o, const char *name)
{
    auto k = PrivateKey::fromRaw(noiseHex(o, name));
    if (!k)
        throw std::runtime_error(std::string("bad key ") + name);
    return *k;
}

} // namespace

class NoiseVectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Goes through the files in name order and runs the vectors that fit, stopping at the first
    // that fails.
    void vectors()
    {
        const QString dir = qEnvironmentVariableIsSet("HALVERY_NOISE_VECTORS")
            ? qEnvironmentVariable("HALVERY_NOISE_VECTORS")
            : QStringLiteral(HALVERY_NOISE_VECTORS_DIR);
        int ran = 0;
        const QStringList files = QDir(dir).entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            QFile file(QDir(dir).filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
            const QJsonArray vectors = root.value(QLatin1String("vectors")).toArray();
            for (qsizetype i = 0; i < vectors.size(); ++i) {
                const QJsonObject v = vectors.at(i).toObject();
                // The files may hold vectors for other protocols; these are passed over and not
                // counted.
                if (v.value(QLatin1String("protocol_name")).toString() != QLatin1String("Noise_IK_25519_AESGCM_SHA256"))
                    continue;
                // Vectors with pre-shared keys are skipped. A vector without the field reads as an
                // empty array and so is run.
                if (!v.value(QLatin1String("init_psks")).toArray().isEmpty())
                    continue;
                const QString where = name + u'#' + QString::number(i);
                runVector(v, where);
                // A failed check inside runVector returns only from runVector. Without this test
                // the loop would carry on and count the failed vector as run.
                if (QTest::currentTestFailed())
                    return;
                ++ran;
            }
        }
        // An empty or wrong folder must fail, not pass with nothing checked.
        QVERIFY2(ran > 0, qPrintable(QStringLiteral("no Noise_IK_25519_AESGCM_SHA256 vector in ") + dir));
    }

private:
    // Plays one vector with both ends in the same process. Both the bytes an end writes and the
    // payload the other end reads are compared with the vector.
    void runVector(const QJsonObject &v, const QString &where)
    {
        const QByteArray initPrologue = noiseHex(v, "init_prologue");
        // Both ends must use the same prologue for the handshake to succeed, so the initiator's
        // stands in when the responder's is not given.
        const QByteArray respPrologue
            = v.contains(QLatin1String("resp_prologue")) ? noiseHex(v, "resp_prologue") : initPrologue;
        // The ephemeral keys are taken from the vector. With random ones the ciphertext would
        // differ on each run and could not be compared.
        Initiator initiator(
            key(v, "init_static"), noiseHex(v, "init_remote_static"), key(v, "init_ephemeral"), initPrologue);
        test::NoiseResponder responder(key(v, "resp_static"), key(v, "resp_ephemeral"), respPrologue);

        const QJsonArray messages = v.value(QLatin1String("messages")).toArray();
        // The handshake takes two messages, and the transport ciphers used afterwards exist only
        // once both are done.
        QVERIFY2(messages.size() >= 2, qPrintable(where));
        for (qsizetype m = 0; m < messages.size(); ++m) {
            const QJsonObject msg = messages.at(m).toObject();
            const QByteArray payload = noiseHex(msg, "payload");
            const QByteArray ciphertext = noiseHex(msg, "ciphertext");
            const QString at = where + QStringLiteral(" message ") + QString::number(m);
            if (m == 0) {
                QCOMPARE(initiator.writeMessage1(payload).toHex(), ciphertext.toHex());
                QCOMPARE(responder.readMessage1(ciphertext).toHex(), payload.toHex());
                // In the IK pattern the first message carries the initiator's static key, so the
                // responder must know it by now.
                QCOMPARE(responder.initiatorStatic(), key(v, "init_static").publicKey());
            } else if (m == 1) {
                QCOMPARE(responder.writeMessage2(payload).toHex(), ciphertext.toHex());
                const auto [received, transport] = initiator.readMessage2(ciphertext);
                QCOMPARE(received.toHex(), payload.toHex());
                // Both ends must arrive at the same hash, even in vectors that do not state it.
                QCOMPARE(transport.handshakeHash, responder.handshakeHash());
                if (v.contains(QLatin1String("handshake_hash")))
                    QCOMPARE(transport.handshakeHash.toHex(), noiseHex(v, "handshake_hash").toHex());
            } else {
                // Transport messages alternate, the initiator first.
                const bool fromInitiator = m % 2 == 0;
                // Message 2 goes from the initiator, message 3 from the responder, and so on. One
                // end's send cipher pairs with the other's receive cipher. They are held by
                // reference because a cipher counts its messages: a copy would start over with an
                // old nonce at the next message.
                CipherState &sender = fromInitiator ? *initiator.transport()->send : *responder.transport()->send;
                CipherState &receiver
                    = fromInitiator ? *responder.transport()->receive : *initiator.transport()->receive;
                // Encrypting and decrypting both move their counter on, so each runs once per
                // message, in the vector's order.
                QVERIFY2(sender.encrypt(payload) == ciphertext, qPrintable(at));
                QVERIFY2(receiver.decrypt(ciphertext) == payload, qPrintable(at));
            }
        }
    }
};

HALVERY_TEST(NoiseVectorTest);
HALVERY_TEST_MAIN()

#include "tst_noise.moc"
