/*
 * Derives a push key and its id from an X25519 agreement, using OpenSSL's HKDF. derive checks the
 * server key's size, computes the shared secret and passes it to hkdfSha256, with the room bytes
 * as salt and the label and both public keys as info. Failures, including an exception from the
 * agreement, come back as text in the variant.
 */
#include "net/push/PushKeyDerivation.h"

#include "net/relay/Base64URL.h"
#include "platform/OpenSslCalls.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>

namespace halvery::PushKeyDerivation {

namespace {

constexpr int kKeySize = 32;

std::optional<QByteArray> hkdfSha256(const QByteArray &secret, const QByteArray &salt, const QByteArray &info)
{
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(
        HALVERY_OPENSSL(EVP_KDF_fetch)(nullptr, "HKDF", nullptr), HALVERY_OPENSSL(EVP_KDF_free));
    if (!kdf)
        return std::nullopt;
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(
        HALVERY_OPENSSL(EVP_KDF_CTX_new)(kdf.get()), HALVERY_OPENSSL(EVP_KDF_CTX_free));
    if (!ctx)
        return std::nullopt;
    // The parameter constructors take non-const pointers and store them without copying the data,
    // so these copies must live until EVP_KDF_derive returns.
    QByteArray secretCopy = secret;
    QByteArray saltCopy = salt;
    QByteArray infoCopy = info;
    char digest[] = "SHA256";
    // The size 0 for the digest name makes OpenSSL measure the string itself. The array has no
    // count, so the end entry is required.
    const OSSL_PARAM params[] = {
        HALVERY_OPENSSL(OSSL_PARAM_construct_utf8_string)(OSSL_KDF_PARAM_DIGEST, digest, 0),
        HALVERY_OPENSSL(OSSL_PARAM_construct_octet_string)(
            OSSL_KDF_PARAM_KEY, secretCopy.data(), size_t(secretCopy.size())),
        HALVERY_OPENSSL(OSSL_PARAM_construct_octet_string)(
            OSSL_KDF_PARAM_SALT, saltCopy.data(), size_t(saltCopy.size())),
        HALVERY_OPENSSL(OSSL_PARAM_construct_octet_string)(
            OSSL_KDF_PARAM_INFO, infoCopy.data(), size_t(infoCopy.size())),
        HALVERY_OPENSSL(OSSL_PARAM_construct_end)(),
    };
    QByteArray out(kKeySize, Qt::Uninitialized);
    if (HALVERY_OPENSSL(EVP_KDF_derive)(
            ctx.get(), reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()), params)
        != 1)
        return std::nullopt;
    return out;
}

} // namespace

QByteArray infoPrefix()
{
    // sizeof counts the literal's closing zero: 18 - 1 = 17 label bytes, then the zero byte is
    // added explicitly.
    return QByteArray(kLabel, int(sizeof(kLabel) - 1)) + '\0';
}

QString kid(const QByteArray &devicePublicKey)
{
    // 16 bytes are 128 bits, which at 6 bits a character take 22 unpadded base64url characters.
    return Base64URL::encode(NoiseIK::sha256(devicePublicKey).left(16));
}

std::variant<Derived, QString> derive(
    const NoiseIK::PrivateKey &device, const QByteArray &serverKey, const QByteArray &roomBytes)
{
    if (serverKey.size() != kKeySize)
        return QStringLiteral("the server key is %1 bytes, not 32").arg(serverKey.size());
    QByteArray shared;
    try {
        shared = NoiseIK::dh(serverKey, device);
    } catch (const std::exception &error) {
        return QStringLiteral("key agreement failed: ") + QString::fromUtf8(error.what());
    }
    const QByteArray devicePublic = device.publicKey();
    // The order is part of the derivation: 18 prefix bytes, 32 of the server key, then 32 of the
    // device key. Swapping the two keys would give a key that the push sender does not have.
    const std::optional<QByteArray> key = hkdfSha256(shared, roomBytes, infoPrefix() + serverKey + devicePublic);
    if (!key)
        return QStringLiteral("key derivation failed");
    return Derived { kid(devicePublic), *key };
}

} // namespace halvery::PushKeyDerivation
