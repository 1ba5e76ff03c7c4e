#pragma once

// Noise_IK_25519_AESGCM_SHA256: the initiator side of the handshake that
// protects a relay channel, and the transport ciphers that follow it.
// Built on OpenSSL 3 (X25519, AES-256-GCM, SHA-256, HMAC-SHA256).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace halvery::NoiseIK {

// The authentication tag at the end of every sealed message.
inline constexpr int kTagSize = 16;

enum class Failure { badMessage, decryptFailed, lowOrderKey, nonceExhausted };

class Error : public std::exception
{
public:
    explicit Error(Failure failure)
        : m_failure(failure)
    {
    }
    [[nodiscard]] Failure failure() const { return m_failure; }
    const char *what() const noexcept override;

private:
    Failure m_failure;
};

// The label that starts every prologue; the server mixes the same bytes.
inline constexpr char kPrologueLabel[] = "halvery-relay-v1/ik";
static_assert(sizeof(kPrologueLabel) - 1 == 19);

inline constexpr int kMaxHandshakePayload = 1024;
inline constexpr quint64 kMaxNonce = quint64(1) << 32;

// An X25519 private key (32 raw bytes).
class PrivateKey
{
public:
    [[nodiscard]] static PrivateKey generate();
    // Nothing unless the bytes are exactly 32.
    [[nodiscard]] static std::optional<PrivateKey> fromRaw(const QByteArray &raw);

    [[nodiscard]] const QByteArray &raw() const { return m_raw; }
    [[nodiscard]] QByteArray publicKey() const;
    [[nodiscard]] void *pkey() const { return m_pkey.get(); } // EVP_PKEY*

private:
    PrivateKey() = default;
    QByteArray m_raw;
    std::shared_ptr<void> m_pkey;
};

// Room-bound prologue: the label followed by the room id text.
[[nodiscard]] QByteArray prologue(const QString &roomId);

// X25519 with `publicKey` (32 bytes); refuses an all-zero result.
[[nodiscard]] QByteArray dh(const QByteArray &publicKey, const PrivateKey &privateKey);
// The Noise HKDF over HMAC-SHA256: `blocks` outputs of 32 bytes.
[[nodiscard]] QByteArray hkdf(const QByteArray &salt, const QByteArray &inputKeyMaterial, int blocks);
// Chaining key to the (first, second) transport keys.
[[nodiscard]] std::pair<QByteArray, QByteArray> split(const QByteArray &chainingKey);
// 4 zero bytes and the counter big-endian.
[[nodiscard]] QByteArray nonceBytes(quint64 counter);
[[nodiscard]] QByteArray sha256(const QByteArray &data);

// AES-256-GCM seal/open with a 12-byte nonce; the 16-byte tag follows the
// ciphertext. `open` gives nothing when the tag does not verify.
[[nodiscard]] QByteArray seal(const QByteArray &key, quint64 counter, const QByteArray &ad, const QByteArray &plain);
[[nodiscard]] std::optional<QByteArray> open(
    const QByteArray &key, quint64 counter, const QByteArray &ad, const QByteArray &sealed);

// One direction of the transport. A failed decryption poisons it for good.
class CipherState
{
public:
    explicit CipherState(QByteArray key);
    ~CipherState();
    CipherState(const CipherState &) = delete;
    CipherState &operator=(const CipherState &) = delete;

    [[nodiscard]] QByteArray encrypt(const QByteArray &plaintext);
    [[nodiscard]] QByteArray decrypt(const QByteArray &ciphertext);
    // Seals the parts one after the other as one plaintext, without joining
    // them first; the result has `frontSpace` bytes free before its data, so
    // that an envelope and framing can be put in front without a copy.
    [[nodiscard]] QByteArray encrypt(std::initializer_list<QByteArrayView> parts, qsizetype frontSpace);
    // Opens `message` in its own buffer: afterwards it holds the plaintext.
    void decryptInPlace(QByteArray &message);
    // Opens `message` in two parts: the first `split` bytes of plaintext in
    // its own buffer, then the rest wherever `place` says once it has seen
    // them (null: in the buffer too). Nothing opened is good until the tag
    // is checked: on a failure this throws, and what was written at the
    // destination must be dropped. Afterwards `message` holds the plaintext,
    // or only its first `split` bytes when the rest went elsewhere; returns
    // that destination, or null. A message shorter than `split` is opened as
    // a whole.
    char *decryptSplit(QByteArray &message, qsizetype split, const std::function<char *(QByteArrayView)> &place);

    [[nodiscard]] const QByteArray &key() const { return m_key; }
    [[nodiscard]] quint64 nonce() const { return m_nonce; }
    [[nodiscard]] bool failed() const { return m_failed; }
    void setNonceForTesting(quint64 nonce) { m_nonce = nonce; }

private:
    QByteArray m_key;
    quint64 m_nonce = 0;
    bool m_failed = false;
    void *m_encryptCtx = nullptr; // EVP_CIPHER_CTX*, key set once
    void *m_decryptCtx = nullptr;
};

struct Transport
{
    std::shared_ptr<CipherState> send;
    std::shared_ptr<CipherState> receive;
    QByteArray handshakeHash;
};

// The Noise symmetric state of one handshake (h, ck, k, n).
class HandshakeState
{
public:
    // Mixes the prologue and the responder's static key (the IK pre-message).
    HandshakeState(const QByteArray &prologue, const QByteArray &responderStatic);

    void mixHash(const QByteArray &data);
    void mixKey(const QByteArray &inputKeyMaterial);
    [[nodiscard]] QByteArray encryptAndHash(const QByteArray &plaintext);
    [[nodiscard]] QByteArray decryptAndHash(const QByteArray &ciphertext, std::optional<int> limit = std::nullopt);

    [[nodiscard]] const QByteArray &handshakeHash() const { return m_hash; }
    [[nodiscard]] const QByteArray &chainingKey() const { return m_chainingKey; }

private:
    QByteArray m_hash;
    QByteArray m_chainingKey;
    std::optional<QByteArray> m_key;
    quint64 m_nonce = 0;
};

class Initiator
{
public:
    Initiator(PrivateKey staticKey, QByteArray remoteStatic, PrivateKey ephemeral, const QByteArray &prologue);

    // e, es, s, ss, then the payload (at most 1,024 bytes).
    [[nodiscard]] QByteArray writeMessage1(const QByteArray &payload);
    // e, ee, se, then the payload; gives the payload and the transport.
    [[nodiscard]] std::pair<QByteArray, Transport> readMessage2(const QByteArray &message);

    [[nodiscard]] const std::optional<Transport> &transport() const { return m_transport; }

private:
    HandshakeState m_state;
    PrivateKey m_staticKey;
    QByteArray m_remoteStatic;
    PrivateKey m_ephemeral;
    bool m_wroteMessage1 = false;
    std::optional<Transport> m_transport;
};

} // namespace halvery::NoiseIK
