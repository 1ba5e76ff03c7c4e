/*
 * Runs both ends of a Noise IK handshake in memory and checks that misuse, tampering and size
 * limits end in the expected failure code. Pair holds an initiator and a responder with the same
 * prologue; once message 1 has gone one way and message 2 the other, each end has a transport with
 * separate cipher states for sending and receiving. A handshake step cannot be repeated and a
 * cipher state stays failed after a bad message, so cases that need a fresh start build another
 * Pair.
 */
#include "net/relay/NoiseIK.h"
#include "support/NoiseResponder.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::NoiseIK;

namespace {

// Returns the code carried by the error that fn throws. If fn returns normally, the throw at the
// end fails the test, so each use also proves that the call was refused.
Failure failureOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const NoiseIK::Error &e) {
        return e.failure();
    }
    throw std::runtime_error("no failure");
}

struct Pair
{
    // Members are initialised in declaration order, so the keys must stay above the two ends built
    // from them. The initiator needs the server's public key up front; the responder is not given
    // the client's and learns it from message 1.
    PrivateKey clientKey = PrivateKey::generate();
    PrivateKey serverKey = PrivateKey::generate();
    Initiator initiator { clientKey, serverKey.publicKey(), PrivateKey::generate(), prologue(QStringLiteral("room")) };
    test::NoiseResponder responder { serverKey, PrivateKey::generate(), prologue(QStringLiteral("room")) };

    void handshake(const QByteArray &p1 = "hi", const QByteArray &p2 = "ok")
    {
        (void)responder.readMessage1(initiator.writeMessage1(p1));
        (void)initiator.readMessage2(responder.writeMessage2(p2));
    }
};

} // namespace

class NoiseIKTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prologueIsBoundToRoom()
    {
        QCOMPARE(prologue(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA")).size(), 41);
        Pair p;
        // The long-term keys are the pair's own and only the room differs, so the failure comes
        // from the prologue.
        Initiator other(
            p.clientKey, p.serverKey.publicKey(), PrivateKey::generate(), prologue(QStringLiteral("other")));
        QCOMPARE(failureOf([&] { (void)p.responder.readMessage1(other.writeMessage1("x")); }), Failure::decryptFailed);
    }

    void message1Limits()
    {
        Pair p;
        // Message 1 adds 96 bytes: a 32-byte ephemeral key, the 32-byte static key with its
        // 16-byte tag, and the payload's 16-byte tag. 1024 + 96 = 1120.
        QCOMPARE(p.initiator.writeMessage1(QByteArray(1024, 'a')).size(), 1120);
        QCOMPARE(failureOf([&] { (void)p.initiator.writeMessage1("a"); }), Failure::badMessage);
        Pair q;
        // p has already written its message 1 and would refuse for that reason, so the oversized
        // payload needs an unused initiator.
        QCOMPARE(failureOf([&] { (void)q.initiator.writeMessage1(QByteArray(1025, 'a')); }), Failure::badMessage);
        Pair r;
        Initiator noKey(r.clientKey, QByteArray(), PrivateKey::generate(), prologue(QStringLiteral("room")));
        QCOMPARE(failureOf([&] { (void)noKey.writeMessage1("a"); }), Failure::badMessage);
    }

    void message2Checks()
    {
        Pair p;
        // The length would do; the refusal is about order, as message 1 is not written yet. The
        // initiator survives it and writes message 1 next.
        QCOMPARE(failureOf([&] { (void)p.initiator.readMessage2(QByteArray(48, 'x')); }), Failure::badMessage);
        (void)p.responder.readMessage1(p.initiator.writeMessage1("x"));
        QCOMPARE(failureOf([&] { (void)p.initiator.readMessage2(QByteArray(47, 'x')); }), Failure::badMessage);

        Pair z;
        (void)z.initiator.writeMessage1("x");
        // Long enough and in order, so it is the key in the first 32 bytes that is refused, with a
        // code of its own.
        QCOMPARE(failureOf([&] { (void)z.initiator.readMessage2(QByteArray(48, '\0')); }), Failure::lowOrderKey);

        Pair e;
        (void)e.responder.readMessage1(e.initiator.writeMessage1("x"));
        const QByteArray m2 = e.responder.writeMessage2(QByteArray());
        QCOMPARE(m2.size(), 48);
        QCOMPARE(e.initiator.readMessage2(m2).first, QByteArray());
        QCOMPARE(failureOf([&] { (void)e.initiator.readMessage2(m2); }), Failure::badMessage);
    }

    // A flipped bit anywhere in either handshake message is refused.
    void tamperedHandshake()
    {
        for (int message = 1; message <= 2; ++message) {
            // In message 1, offsets 0 and 31 hit the ephemeral key, 40 and 79 the sealed static
            // key, and 90 the sealed payload.
            for (int byte : { 0, 31, 40, 79, 90 }) {
                Pair p;
                QByteArray m1 = p.initiator.writeMessage1("payload");
                if (message == 1) {
                    m1[byte] = char(m1[byte] ^ 0x01);
                    QVERIFY(failureOf([&] { (void)p.responder.readMessage1(m1); }) != Failure::nonceExhausted);
                    continue;
                }
                (void)p.responder.readMessage1(m1);
                QByteArray m2 = p.responder.writeMessage2("reply");
                // Message 2 is 32 + 5 + 16 = 53 bytes, so 79 wraps to 26 and 90 to 37, the first
                // byte of the tag.
                const int at = byte % m2.size();
                // On byte 31 this flips the one bit of the key that X25519 ignores. The shared
                // secret stays the same, and the message fails only because the handshake hash
                // covers the key as sent.
                m2[at] = char(m2[at] ^ 0x80);
                const Failure f = failureOf([&] { (void)p.initiator.readMessage2(m2); });
                QVERIFY(f == Failure::decryptFailed || f == Failure::lowOrderKey);
            }
        }
    }

    void transportPoisoning()
    {
        Pair p;
        p.handshake();
        CipherState &out = *p.responder.transport()->send;
        CipherState &in = *p.initiator.transport()->receive;
        QCOMPARE(in.decrypt(out.encrypt("one")), QByteArray("one"));
        QByteArray two = out.encrypt("two");
        QByteArray flipped = two;
        flipped[1] = char(flipped[1] ^ 0x04);
        QCOMPARE(failureOf([&] { (void)in.decrypt(flipped); }), Failure::decryptFailed);
        // This is the genuine message; it is refused because the flipped one before it has already
        // failed the state.
        QCOMPARE(failureOf([&] { (void)in.decrypt(two); }), Failure::decryptFailed);
        QVERIFY(in.failed());
        // The other direction is untouched.
        QCOMPARE(
            p.responder.transport()->receive->decrypt(p.initiator.transport()->send->encrypt("up")), QByteArray("up"));
    }

    // A message opened in two parts: the first in its buffer, the rest
    // where the caller says once it has seen the first; a message too short
    // for the split is opened whole.
    void splitOpening_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("rest elsewhere") << QByteArray("HEADER and the body after it") << true;
        QTest::newRow("rest in place") << QByteArray("HEADER and the body after it") << false;
        QTest::newRow("nothing after the split") << QByteArray("HEADER") << true;
        QTest::newRow("shorter than the split") << QByteArray("HEAD") << true;
    }

    void splitOpening()
    {
        QFETCH(QByteArray, plain);
        QFETCH(bool, elsewhere);
        Pair p;
        p.handshake();
        CipherState &out = *p.responder.transport()->send;
        CipherState &in = *p.initiator.transport()->receive;
        QByteArray destination(64, '.');
        QByteArray seen;
        QByteArray message = out.encrypt(plain);
        char *to = in.decryptSplit(message, 6, [&](QByteArrayView first) {
            seen = first.toByteArray();
            return elsewhere ? destination.data() : nullptr;
        });
        // The split needs at least one byte beyond the first 6, so "HEADER" alone is opened whole
        // and the callback does not run.
        const bool split = plain.size() > 6;
        QCOMPARE(seen, split ? plain.left(6) : QByteArray());
        QCOMPARE(to, split && elsewhere ? destination.data() : nullptr);
        // With a destination, message keeps only the first 6 bytes and the other 22 of the 28 land
        // there; without one, message holds the whole plaintext.
        QCOMPARE(message + (to ? destination.left(plain.size() - 6) : QByteArray()), plain);
        // A flipped bit anywhere fails it, and the state with it.
        QByteArray next = out.encrypt(plain);
        next[next.size() - 1] = char(next[next.size() - 1] ^ 0x01);
        QCOMPARE(failureOf([&] { (void)in.decryptSplit(next, 6, [&](QByteArrayView) { return destination.data(); }); }),
            Failure::decryptFailed);
        QVERIFY(in.failed());
    }

    void transportLimits()
    {
        Pair p;
        p.handshake();
        CipherState &out = *p.responder.transport()->send;
        CipherState &in = *p.initiator.transport()->receive;
        QCOMPARE(failureOf([&] { (void)in.decrypt(QByteArray(15, 'x')); }), Failure::decryptFailed);
        // The 15 bytes, one short of a tag, have failed the first pair's receiving state, so the
        // empty message needs a new pair.
        Pair q;
        q.handshake();
        QCOMPARE(q.initiator.transport()->receive->decrypt(q.responder.transport()->send->encrypt(QByteArray())),
            QByteArray());
        out.setNonceForTesting(kMaxNonce);
        QCOMPARE(failureOf([&] { (void)out.encrypt("x"); }), Failure::nonceExhausted);
        // The counter sits big-endian at the end of the 12-byte nonce.
        QCOMPARE(nonceBytes(1), QByteArray::fromHex("000000000000000000000001"));
    }
};

HALVERY_TEST(NoiseIKTest);
#include "tst_noiseik.moc"
