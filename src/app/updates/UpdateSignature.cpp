/*
 * Builds the signed statement and checks Ed25519 signatures, reporting failure by return value: a
 * bad key text becomes an empty array, which verify() then refuses by its size.
 */
#include "app/updates/UpdateSignature.h"

#include "platform/OpenSslCalls.h"

#include <openssl/evp.h>

#include <memory>

namespace halvery::UpdateSignature {

QByteArray publicKey(const QString &base64)
{
    // Without the abort flag stray characters would be skipped, and a damaged key could still
    // decode.
    const auto decoded = QByteArray::fromBase64Encoding(
        base64.trimmed().toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return {};
    return decoded.decoded;
}

// Must match the signed bytes exactly, down to the lowercase hex and the final newline.
QByteArray statement(const QString &build, qint64 length, const QByteArray &sha256)
{
    return "halvery-update\nbuild " + build.toUtf8() + "\nlength " + QByteArray::number(length) + "\nsha256 "
        + sha256.toHex() + '\n';
}

bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &key)
{
    if (key.size() != 32 || signature.size() != 64)
        return false;
    const std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY *)> pkey(
        HALVERY_OPENSSL(EVP_PKEY_new_raw_public_key)(
            EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size())),
        HALVERY_OPENSSL(EVP_PKEY_free));
    if (!pkey)
        return false;
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> context(
        HALVERY_OPENSSL(EVP_MD_CTX_new)(), HALVERY_OPENSSL(EVP_MD_CTX_free));
    // The digest argument stays null because Ed25519 does its own hashing.
    if (!context || HALVERY_OPENSSL(EVP_DigestVerifyInit)(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // OpenSSL returns 0 for a mismatch and may return a negative value for an error, so only 1
    // counts.
    return HALVERY_OPENSSL(EVP_DigestVerify)(context.get(),
               reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
               reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
        == 1;
}

} // namespace halvery::UpdateSignature
