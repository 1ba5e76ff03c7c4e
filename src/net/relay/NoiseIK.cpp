/*
 * Runs the initiator's half of a Noise IK handshake over OpenSSL and gives the two ciphers that
 * protect the channel afterwards. Initiator drives a HandshakeState: writeMessage1 must come
 * first, then readMessage2, and both ends must mix the same bytes in the same order or the next
 * tag check fails. The final chaining key is split into two keys, one CipherState for sending and
 * one for receiving. Each CipherState counts its own nonces, which are not sent, so messages must
 * be opened in the order they were sealed. Protocol failures throw Error, while most failures
 * inside OpenSSL throw std::runtime_error.
 */
#include "net/relay/NoiseIK.h"

#include "net/BufferPool.h"
#include "platform/OpenSslCalls.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <QtCore/QtEndian>

#include <stdexcept>

namespace halvery::NoiseIK {

namespace {

constexpr int kKeySize = 32;
constexpr char kProtocolName[] = "Noise_IK_25519_AESGCM_SHA256";

const uchar *bytes(const QByteArray &b)
{
    return reinterpret_cast<const uchar *>(b.constData());
}

// The non-const data() detaches a shared QByteArray first, so writing through this pointer does
// not change other copies.
uchar *bytes(QByteArray &b)
{
    return reinterpret_cast<uchar *>(b.data());
}

using PKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using PKeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    QByteArray out(32, Qt::Uninitialized);
    unsigned int len = 0;
    if (!HALVERY_OPENSSL(HMAC)(HALVERY_OPENSSL(EVP_sha256)(), key.constData(), int(key.size()), bytes(data),
            size_t(data.size()), bytes(out), &len)
        || len != 32)
        throw std::runtime_error("HMAC-SHA256 failed");
    return out;
}

// The caller owns the returned context. The cipher reads 32 bytes at the key pointer without
// knowing the array's size, so the key must be that long. No nonce is set yet: sealWith and
// openWith set one per message.
EVP_CIPHER_CTX *newGcmContext(const QByteArray &key, bool encrypt)
{
    EVP_CIPHER_CTX *ctx = HALVERY_OPENSSL(EVP_CIPHER_CTX_new)();
    if (!ctx)
        throw std::runtime_error("EVP_CIPHER_CTX_new failed");
    const int ok = encrypt
        ? HALVERY_OPENSSL(EVP_EncryptInit_ex)(ctx, HALVERY_OPENSSL(EVP_aes_256_gcm)(), nullptr, bytes(key), nullptr)
        : HALVERY_OPENSSL(EVP_DecryptInit_ex)(ctx, HALVERY_OPENSSL(EVP_aes_256_gcm)(), nullptr, bytes(key), nullptr);
    if (ok != 1) {
        HALVERY_OPENSSL(EVP_CIPHER_CTX_free)(ctx);
        throw std::runtime_error("AES-256-GCM init failed");
    }
    return ctx;
}

// Passing null for cipher and key keeps what newGcmContext set up and changes only the nonce, so
// one context can serve many messages. The order is fixed by GCM: nonce, associated data,
// plaintext, final, and only then the tag can be read.
QByteArray sealWith(EVP_CIPHER_CTX *ctx, quint64 counter, const QByteArray &ad, const QByteArray &plain)
{
    const QByteArray iv = nonceBytes(counter);
    QByteArray out(plain.size() + kTagSize, Qt::Uninitialized);
    int len = 0;
    bool ok = HALVERY_OPENSSL(EVP_EncryptInit_ex)(ctx, nullptr, nullptr, nullptr, bytes(iv)) == 1;
    // A null output pointer tells OpenSSL that these bytes are associated data: authenticated, but
    // not encrypted or written out.
    if (ok && !ad.isEmpty())
        ok = HALVERY_OPENSSL(EVP_EncryptUpdate)(ctx, nullptr, &len, bytes(ad), int(ad.size())) == 1;
    int written = 0;
    if (ok && !plain.isEmpty()) {
        ok = HALVERY_OPENSSL(EVP_EncryptUpdate)(ctx, bytes(out), &len, bytes(plain), int(plain.size())) == 1;
        written = len;
    }
    if (ok)
        ok = HALVERY_OPENSSL(EVP_EncryptFinal_ex)(ctx, bytes(out) + written, &len) == 1;
    // GCM ciphertext is as long as its plaintext, so the tag starts at plain.size(): 10 bytes of
    // plaintext give 26 bytes, with the tag at 10 to 25.
    if (ok)
        ok = HALVERY_OPENSSL(EVP_CIPHER_CTX_ctrl)(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, bytes(out) + plain.size()) == 1;
    if (!ok)
        throw std::runtime_error("AES-256-GCM seal failed");
    return out;
}

// Decrypts into a separate buffer and hands it out only after EVP_DecryptFinal_ex has verified the
// tag. Input shorter than a tag, a wrong key, nonce or associated data, and altered bytes all end
// as nullopt, with no hint which it was.
std::optional<QByteArray> openWith(EVP_CIPHER_CTX *ctx, quint64 counter, const QByteArray &ad, const QByteArray &sealed)
{
    if (sealed.size() < kTagSize)
        return std::nullopt;
    const QByteArray iv = nonceBytes(counter);
    const qsizetype plainSize = sealed.size() - kTagSize;
    QByteArray out(plainSize, Qt::Uninitialized);
    QByteArray tag = sealed.right(kTagSize);
    int len = 0;
    bool ok = HALVERY_OPENSSL(EVP_DecryptInit_ex)(ctx, nullptr, nullptr, nullptr, bytes(iv)) == 1;
    if (ok && !ad.isEmpty())
        ok = HALVERY_OPENSSL(EVP_DecryptUpdate)(ctx, nullptr, &len, bytes(ad), int(ad.size())) == 1;
    int written = 0;
    if (ok && plainSize > 0) {
        ok = HALVERY_OPENSSL(EVP_DecryptUpdate)(ctx, bytes(out), &len, bytes(sealed), int(plainSize)) == 1;
        written = len;
    }
    // The expected tag must be set before the final call, because that call does the comparison.
    if (ok)
        ok = HALVERY_OPENSSL(EVP_CIPHER_CTX_ctrl)(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
    if (ok)
        ok = HALVERY_OPENSSL(EVP_DecryptFinal_ex)(ctx, bytes(out) + written, &len) == 1;
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace

const char *Error::what() const noexcept
{
    switch (m_failure) {
    case Failure::badMessage:
        return "noise: bad message";
    case Failure::decryptFailed:
        return "noise: decryption failed";
    case Failure::lowOrderKey:
        return "noise: low-order key";
    case Failure::nonceExhausted:
        return "noise: nonce exhausted";
    }
    return "noise";
}

// ------------------------------------------------------------------ keys

PrivateKey PrivateKey::generate()
{
    QByteArray raw(kKeySize, Qt::Uninitialized);
    if (HALVERY_OPENSSL(RAND_bytes)(bytes(raw), kKeySize) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return *fromRaw(raw);
}

std::optional<PrivateKey> PrivateKey::fromRaw(const QByteArray &raw)
{
    if (raw.size() != kKeySize)
        return std::nullopt;
    EVP_PKEY *pkey
        = HALVERY_OPENSSL(EVP_PKEY_new_raw_private_key)(EVP_PKEY_X25519, nullptr, bytes(raw), size_t(raw.size()));
    if (!pkey)
        return std::nullopt;
    PrivateKey key;
    key.m_raw = raw;
    // The deleter travels with the shared_ptr<void>, so the header needs no OpenSSL types, and
    // copies of a PrivateKey share one EVP_PKEY that is freed with the last of them.
    key.m_pkey = std::shared_ptr<void>(pkey, [](void *p) {
        HALVERY_OPENSSL(EVP_PKEY_free)
        (static_cast<EVP_PKEY *>(p));
    });
    return key;
}

QByteArray PrivateKey::publicKey() const
{
    QByteArray out(kKeySize, Qt::Uninitialized);
    size_t len = kKeySize;
    if (HALVERY_OPENSSL(EVP_PKEY_get_raw_public_key)(static_cast<EVP_PKEY *>(pkey()), bytes(out), &len) != 1
        || len != kKeySize)
        throw std::runtime_error("X25519 public key failed");
    return out;
}

// --------------------------------------------------------------- helpers

QByteArray prologue(const QString &roomId)
{
    return QByteArray(kPrologueLabel, sizeof(kPrologueLabel) - 1) + roomId.toUtf8();
}

// A public key of the wrong size is the peer's fault and throws badMessage. Failures from the key
// agreement itself, including a context that cannot be made, are reported as lowOrderKey.
QByteArray dh(const QByteArray &publicKey, const PrivateKey &privateKey)
{
    if (publicKey.size() != kKeySize)
        throw Error(Failure::badMessage);
    PKeyPtr peer(HALVERY_OPENSSL(EVP_PKEY_new_raw_public_key)(
                     EVP_PKEY_X25519, nullptr, bytes(publicKey), size_t(publicKey.size())),
        HALVERY_OPENSSL(EVP_PKEY_free));
    if (!peer)
        throw Error(Failure::badMessage);
    PKeyCtxPtr ctx(HALVERY_OPENSSL(EVP_PKEY_CTX_new)(static_cast<EVP_PKEY *>(privateKey.pkey()), nullptr),
        HALVERY_OPENSSL(EVP_PKEY_CTX_free));
    QByteArray shared(kKeySize, Qt::Uninitialized);
    size_t len = kKeySize;
    if (!ctx || HALVERY_OPENSSL(EVP_PKEY_derive_init)(ctx.get()) != 1
        || HALVERY_OPENSSL(EVP_PKEY_derive_set_peer)(ctx.get(), peer.get()) != 1
        || HALVERY_OPENSSL(EVP_PKEY_derive)(ctx.get(), bytes(shared), &len) != 1 || len != kKeySize)
        throw Error(Failure::lowOrderKey);
    // A low-order public key gives an all-zero secret whatever the private key is. The bytes are
    // ORed together without an early exit, so the loop's path does not depend on the secret.
    uchar any = 0;
    for (char c : shared)
        any |= uchar(c);
    if (any == 0)
        throw Error(Failure::lowOrderKey);
    return shared;
}

// The first HMAC condenses the input under the salt; each block is then an HMAC over the previous
// block and a one-byte counter starting at 1, hence the limit of 255 blocks. With blocks = 2 the
// result is T1 = HMAC(temp, 01) followed by T2 = HMAC(temp, T1 + 02), 64 bytes in all.
QByteArray hkdf(const QByteArray &salt, const QByteArray &inputKeyMaterial, int blocks)
{
    Q_ASSERT(blocks >= 1 && blocks < 256);
    const QByteArray temp = hmac(salt, inputKeyMaterial);
    QByteArray result;
    QByteArray previous;
    for (int i = 1; i <= blocks; ++i) {
        previous = hmac(temp, previous + char(i));
        result += previous;
    }
    return result;
}

// Uses empty key material, as Noise does at the end of a handshake. The first key is for the
// initiator's sending direction, so swapping the halves would break both directions.
std::pair<QByteArray, QByteArray> split(const QByteArray &chainingKey)
{
    const QByteArray out = hkdf(chainingKey, QByteArray(), 2);
    return { out.left(32), out.mid(32, 32) };
}

// The counter fills bytes 4 to 11: counter 258 gives ten zero bytes, then 01 02.
QByteArray nonceBytes(quint64 counter)
{
    QByteArray n(12, '\0');
    qToBigEndian(counter, n.data() + 4);
    return n;
}

QByteArray sha256(const QByteArray &data)
{
    QByteArray out(32, Qt::Uninitialized);
    unsigned int len = 0;
    if (HALVERY_OPENSSL(EVP_Digest)(
            data.constData(), size_t(data.size()), bytes(out), &len, HALVERY_OPENSSL(EVP_sha256)(), nullptr)
        != 1)
        throw std::runtime_error("SHA-256 failed");
    return out;
}

// Makes a context for a single call, which suits handshake keys that are replaced after a message
// or two; CipherState keeps its contexts instead.
QByteArray seal(const QByteArray &key, quint64 counter, const QByteArray &ad, const QByteArray &plain)
{
    CipherCtxPtr ctx(newGcmContext(key, true), HALVERY_OPENSSL(EVP_CIPHER_CTX_free));
    return sealWith(ctx.get(), counter, ad, plain);
}

std::optional<QByteArray> open(const QByteArray &key, quint64 counter, const QByteArray &ad, const QByteArray &sealed)
{
    CipherCtxPtr ctx(newGcmContext(key, false), HALVERY_OPENSSL(EVP_CIPHER_CTX_free));
    return openWith(ctx.get(), counter, ad, sealed);
}

// ----------------------------------------------------------- CipherState

namespace {

// A state that failed once, or that used its last nonce, takes nothing more.
void checkUsable(bool failed, quint64 nonce)
{
    if (failed)
        throw Error(Failure::decryptFailed);
    // The last usable nonce is kMaxNonce - 1. Repeating a nonce under the same key would break
    // GCM, so the counter stops here and never wraps.
    if (nonce >= kMaxNonce)
        throw Error(Failure::nonceExhausted);
}

// The state's context for one direction, made on first use and kept.
EVP_CIPHER_CTX *context(void *&slot, const QByteArray &key, bool encrypt)
{
    // The key is read only when the slot is empty, so the cached context relies on m_key staying
    // the same for the life of the state.
    if (!slot)
        slot = newGcmContext(key, encrypt);
    return static_cast<EVP_CIPHER_CTX *>(slot);
}

} // namespace

CipherState::CipherState(QByteArray key)
    : m_key(std::move(key))
{
}

// The state owns both contexts through raw pointers, which is why it cannot be copied. A direction
// that was not used is still null, which EVP_CIPHER_CTX_free accepts.
CipherState::~CipherState()
{
    HALVERY_OPENSSL(EVP_CIPHER_CTX_free)(static_cast<EVP_CIPHER_CTX *>(m_encryptCtx));
    HALVERY_OPENSSL(EVP_CIPHER_CTX_free)(static_cast<EVP_CIPHER_CTX *>(m_decryptCtx));
}

QByteArray CipherState::encrypt(const QByteArray &plaintext)
{
    checkUsable(m_failed, m_nonce);
    QByteArray out = sealWith(context(m_encryptCtx, m_key, true), m_nonce, QByteArray(), plaintext);
    ++m_nonce;
    return out;
}

// Opens with the nonce expected next, so a lost, repeated or reordered message fails like a forged
// one. A failure sets m_failed, after which this state neither opens nor seals.
QByteArray CipherState::decrypt(const QByteArray &ciphertext)
{
    checkUsable(m_failed, m_nonce);
    if (ciphertext.size() < kTagSize) {
        m_failed = true;
        throw Error(Failure::decryptFailed);
    }
    auto plain = openWith(context(m_decryptCtx, m_key, false), m_nonce, QByteArray(), ciphertext);
    if (!plain) {
        m_failed = true;
        throw Error(Failure::decryptFailed);
    }
    ++m_nonce;
    return *plain;
}

QByteArray CipherState::encrypt(std::initializer_list<QByteArrayView> parts, qsizetype frontSpace)
{
    checkUsable(m_failed, m_nonce);
    EVP_CIPHER_CTX *ctx = context(m_encryptCtx, m_key, true);
    qsizetype plainSize = 0;
    for (QByteArrayView part : parts)
        plainSize += part.size();
    // Free space is left in front of the data.
    QByteArray out = BufferPool::take(plainSize + kTagSize, frontSpace);
    const QByteArray iv = nonceBytes(m_nonce);
    bool ok = HALVERY_OPENSSL(EVP_EncryptInit_ex)(ctx, nullptr, nullptr, nullptr, bytes(iv)) == 1;
    uchar *cursor = bytes(out);
    for (QByteArrayView part : parts) {
        if (!ok || part.isEmpty())
            continue;
        int len = 0;
        ok = HALVERY_OPENSSL(EVP_EncryptUpdate)(
                 ctx, cursor, &len, reinterpret_cast<const uchar *>(part.data()), int(part.size()))
            == 1;
        // GCM writes as many bytes as it is given, so the parts land back to back and the cursor
        // ends at plainSize. Parts of 5 and 20 bytes fill 0 to 24, and the tag takes 25 to 40.
        cursor += len;
    }
    int len = 0;
    if (ok)
        ok = HALVERY_OPENSSL(EVP_EncryptFinal_ex)(ctx, cursor, &len) == 1;
    if (ok)
        ok = HALVERY_OPENSSL(EVP_CIPHER_CTX_ctrl)(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, bytes(out) + plainSize) == 1;
    if (!ok)
        throw std::runtime_error("AES-256-GCM seal failed");
    ++m_nonce;
    return out;
}

void CipherState::decryptInPlace(QByteArray &message)
{
    (void)decryptSplit(message, 0, {});
}

// With 116 bytes and a split of 20, plainSize is 100: 20 bytes are opened in the buffer, `place`
// sees them, and the other 80 go to its destination. With a plainSize of 12 the split becomes 0,
// `place` is not called and all 12 stay in the buffer. `place` is also skipped when plainSize
// equals the split, as no rest is left.
char *CipherState::decryptSplit(
    QByteArray &message, qsizetype split, const std::function<char *(QByteArrayView)> &place)
{
    checkUsable(m_failed, m_nonce);
    if (message.size() < kTagSize) {
        m_failed = true;
        throw Error(Failure::decryptFailed);
    }
    EVP_CIPHER_CTX *ctx = context(m_decryptCtx, m_key, false);
    const qsizetype plainSize = message.size() - kTagSize;
    const bool whole = plainSize < split; // too short to split: opened as a whole, in place
    if (whole)
        split = 0;
    uchar *data = bytes(message); // detaches: the plaintext replaces only our copy
    const QByteArray iv = nonceBytes(m_nonce);
    bool ok = HALVERY_OPENSSL(EVP_DecryptInit_ex)(ctx, nullptr, nullptr, nullptr, bytes(iv)) == 1;
    int len = 0;
    if (ok && split > 0)
        ok = HALVERY_OPENSSL(EVP_DecryptUpdate)(ctx, data, &len, data, int(split)) == 1 && len == int(split);
    char *destination = nullptr;
    if (ok && plainSize > split) {
        // `place` sees the head before the tag has been checked, so it may choose a destination
        // from it but must not act on it as genuine.
        destination = place && !whole ? place(QByteArrayView(reinterpret_cast<const char *>(data), split)) : nullptr;
        uchar *to = destination ? reinterpret_cast<uchar *>(destination) : data + split;
        ok = HALVERY_OPENSSL(EVP_DecryptUpdate)(ctx, to, &len, data + split, int(plainSize - split)) == 1
            && len == int(plainSize - split);
    }
    // Decryption in place writes only below plainSize, so the received tag is still intact behind
    // the plaintext.
    if (ok)
        ok = HALVERY_OPENSSL(EVP_CIPHER_CTX_ctrl)(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, data + plainSize) == 1;
    if (ok) {
        uchar rest[16]; // GCM writes nothing here
        ok = HALVERY_OPENSSL(EVP_DecryptFinal_ex)(ctx, rest, &len) == 1;
    }
    if (!ok) {
        // `message` may already hold unverified plaintext at this point, so the caller must drop
        // it along with the destination.
        m_failed = true;
        throw Error(Failure::decryptFailed);
    }
    ++m_nonce;
    // Cuts off the tag, and also the stale ciphertext of the rest when that was opened elsewhere.
    message.truncate(destination ? split : plainSize);
    return destination;
}

// -------------------------------------------------------- HandshakeState

HandshakeState::HandshakeState(const QByteArray &prologue, const QByteArray &responderStatic)
{
    // Noise uses a protocol name of up to 32 bytes directly as the first hash, padded with zeros;
    // this one has 28 characters and gets 4. The chaining key takes this value before the prologue
    // is mixed in.
    m_hash = QByteArray(kProtocolName, sizeof(kProtocolName) - 1);
    m_hash.append(QByteArray(32 - m_hash.size(), '\0'));
    m_chainingKey = m_hash;
    mixHash(prologue);
    mixHash(responderStatic);
}

// Each call folds the old hash into the new one, so m_hash depends on all the data mixed so far
// and on its order.
void HandshakeState::mixHash(const QByteArray &data)
{
    m_hash = sha256(m_hash + data);
}

// Replaces the chaining key and the cipher key together. The nonce can restart at 0 because the
// key is new.
void HandshakeState::mixKey(const QByteArray &inputKeyMaterial)
{
    const QByteArray out = hkdf(m_chainingKey, inputKeyMaterial, 2);
    if (out.size() != 64)
        throw Error(Failure::badMessage);
    m_chainingKey = out.left(32);
    m_key = out.mid(32, 32);
    m_nonce = 0;
}

// The current hash is the associated data, which ties the ciphertext to the whole handshake before
// it. The ciphertext with its tag is mixed in afterwards, not the plaintext, so that the receiver
// can mix the same bytes.
QByteArray HandshakeState::encryptAndHash(const QByteArray &plaintext)
{
    if (!m_key || m_nonce >= kMaxNonce)
        throw Error(Failure::badMessage);
    const QByteArray c = seal(*m_key, m_nonce, m_hash, plaintext);
    ++m_nonce;
    mixHash(c);
    return c;
}

// Nonce and hash move on only after the tag and the size limit have passed. The limit applies to
// the plaintext, without its 16-byte tag.
QByteArray HandshakeState::decryptAndHash(const QByteArray &ciphertext, std::optional<int> limit)
{
    if (!m_key || m_nonce >= kMaxNonce || ciphertext.size() < kTagSize)
        throw Error(Failure::decryptFailed);
    auto plain = open(*m_key, m_nonce, m_hash, ciphertext);
    if (!plain)
        throw Error(Failure::decryptFailed);
    if (limit && plain->size() > *limit)
        throw Error(Failure::badMessage);
    ++m_nonce;
    mixHash(ciphertext);
    return *plain;
}

// ------------------------------------------------------------- Initiator

Initiator::Initiator(PrivateKey staticKey, QByteArray remoteStatic, PrivateKey ephemeral, const QByteArray &prologue)
    : m_state(prologue, remoteStatic)
    , m_staticKey(std::move(staticKey))
    , m_remoteStatic(std::move(remoteStatic))
    , m_ephemeral(std::move(ephemeral))
{
}

// The message is 32 bytes of ephemeral key, 48 of sealed static key, then the payload and its tag:
// an empty payload gives 96 bytes, one of 10 gives 106.
QByteArray Initiator::writeMessage1(const QByteArray &payload)
{
    if (m_wroteMessage1 || m_transport || payload.size() > kMaxHandshakePayload)
        throw Error(Failure::badMessage);
    // Set before any work, so that a throw below cannot be followed by a second attempt on a
    // half-mixed state with the same ephemeral key.
    m_wroteMessage1 = true;
    const QByteArray e = m_ephemeral.publicKey();
    QByteArray message = e;
    m_state.mixHash(e);
    // This first secret needs only the responder's static key, known beforehand, so our own static
    // key can already be sent encrypted.
    m_state.mixKey(dh(m_remoteStatic, m_ephemeral));
    message += m_state.encryptAndHash(m_staticKey.publicKey());
    // Mixing in both static keys proves to the responder that the sender of the payload holds the
    // static private key just sent.
    m_state.mixKey(dh(m_remoteStatic, m_staticKey));
    message += m_state.encryptAndHash(payload);
    return message;
}

std::pair<QByteArray, Transport> Initiator::readMessage2(const QByteArray &message)
{
    // 48 bytes is the smallest reply: a 32-byte ephemeral key and the tag of an empty payload.
    if (!m_wroteMessage1 || m_transport || message.size() < 48)
        throw Error(Failure::badMessage);
    const QByteArray re = message.left(32);
    m_state.mixHash(re);
    // The order, ephemeral with ephemeral and then with our static key, must match the
    // responder's, since each mixKey builds on the chaining key before it.
    m_state.mixKey(dh(re, m_ephemeral));
    m_state.mixKey(dh(re, m_staticKey));
    QByteArray payload = m_state.decryptAndHash(message.mid(32), kMaxHandshakePayload);
    const auto [k1, k2] = split(m_state.chainingKey());
    Transport transport { std::make_shared<CipherState>(k1), std::make_shared<CipherState>(k2),
        m_state.handshakeHash() };
    // The stored and the returned Transport share the same CipherState objects, so their nonces
    // cannot drift apart. A stored transport also bars both message methods from running again.
    m_transport = transport;
    return { payload, transport };
}

} // namespace halvery::NoiseIK
