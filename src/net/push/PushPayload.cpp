/*
 * Opens the sealed payload of a push notification and gives it as a typed value.
 * PushNotificationOpener::open takes the key id and envelope text from the user info, waits for
 * the key from the store and passes all three to PushPayloadCrypto::open. Plaintext leaves that
 * function only once its tag has been checked, and PushPayload::fromJson then reads it as JSON. A
 * step that gives nothing ends the chain with nullopt, so a caller cannot tell a missing key from
 * a bad envelope.
 */
#include "net/push/PushPayload.h"

#include "net/push/PushKeyDerivation.h"
#include "net/relay/Base64URL.h"
#include "platform/OpenSslCalls.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <openssl/evp.h>

#include <cmath>
#include <memory>

namespace halvery {

namespace {

constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr char kVersion = 1;

std::optional<QString> textOf(const QMap<QString, PushPayloadValue> &info, const QString &key)
{
    const auto found = info.constFind(key);
    if (found == info.cend())
        return std::nullopt;
    if (const QString *text = std::get_if<QString>(&found->value))
        return *text;
    return std::nullopt;
}

// Checks the stored type instead of converting: QVariant::toString would turn a number into text,
// and a number under "kid" has to count as missing.
std::optional<QString> userInfoText(const QVariantMap &userInfo, const QString &key)
{
    const auto found = userInfo.constFind(key);
    if (found == userInfo.cend() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

} // namespace

// ---------------------------------------------------------------- payload

std::optional<PushPayload> PushPayload::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    PushPayload payload;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        // Null, array and object members match no branch and are dropped.
        if (value.isString())
            payload.userInfo.insert(it.key(), PushPayloadValue { value.toString() });
        else if (value.isBool())
            payload.userInfo.insert(it.key(), PushPayloadValue { value.toBool() });
        else if (value.isDouble())
            payload.userInfo.insert(it.key(), PushPayloadValue { value.toDouble() });
    }
    const std::optional<QString> kind = textOf(payload.userInfo, QStringLiteral("kind"));
    // An empty optional never equals a string, so a missing or non-text "kind" ends in the last
    // branch, like an unknown one.
    if (kind == u"alert") {
        payload.kind = Kind::alert;
        payload.title = textOf(payload.userInfo, QStringLiteral("title"));
        payload.body = textOf(payload.userInfo, QStringLiteral("body"));
        payload.threadId = textOf(payload.userInfo, QStringLiteral("threadId"));
    } else if (kind == u"clear") {
        payload.kind = Kind::clear;
    } else {
        return std::nullopt;
    }
    return payload;
}

QVariantMap PushPayload::userInfoDictionary() const
{
    constexpr double kLimit = 9007199254740992.0; // 2^53
    QVariantMap out;
    for (auto it = userInfo.cbegin(); it != userInfo.cend(); ++it) {
        const auto &value = it->value;
        if (const QString *text = std::get_if<QString>(&value)) {
            out.insert(it.key(), *text);
        } else if (const bool *flag = std::get_if<bool>(&value)) {
            out.insert(it.key(), *flag);
        } else {
            const double number = std::get<double>(value);
            // Below 2^53 a double holds whole numbers exactly and the cast stays in the range of
            // qint64. So 3.0 goes out as 3, while 2.5 and 2^53 itself stay doubles.
            if (std::isfinite(number) && std::round(number) == number && std::fabs(number) < kLimit)
                out.insert(it.key(), qint64(number));
            else
                out.insert(it.key(), number);
        }
    }
    return out;
}

// ---------------------------------------------------------------- envelope

namespace PushPayloadCrypto {

QByteArray aad(const QString &kid)
{
    return PushKeyDerivation::infoPrefix() + kid.toUtf8();
}

std::optional<QByteArray> open(const QString &enc, const QString &kid, const QByteArray &key)
{
    const std::optional<QByteArray> envelope = Base64URL::decode(enc);
    // The bound is 1 + 12 + 16 - 1 = 28, so the shortest envelope has 29 bytes and no ciphertext.
    // The size test comes first because at(0) needs a byte to read.
    if (!envelope || envelope->size() <= 1 + kNonceSize + kTagSize - 1 || envelope->at(0) != kVersion)
        return std::nullopt;
    if (key.size() != 32)
        return std::nullopt;
    // In a 40-byte envelope the nonce is bytes 1 to 12 and rest has 27 bytes, which split into 11
    // of ciphertext and 16 of tag.
    const QByteArray nonce = envelope->mid(1, kNonceSize);
    const QByteArray rest = envelope->mid(1 + kNonceSize);
    const QByteArray ciphertext = rest.left(rest.size() - kTagSize);
    QByteArray tag = rest.right(kTagSize);
    const QByteArray additional = aad(kid);

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(
        HALVERY_OPENSSL(EVP_CIPHER_CTX_new)(), HALVERY_OPENSSL(EVP_CIPHER_CTX_free));
    const auto u = [](const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); };
    // The order matters: cipher first, then nonce length, then key and nonce, since the nonce is
    // read at the length set by then.
    if (!ctx
        || HALVERY_OPENSSL(EVP_DecryptInit_ex)(ctx.get(), HALVERY_OPENSSL(EVP_aes_256_gcm)(), nullptr, nullptr, nullptr)
            != 1
        || HALVERY_OPENSSL(EVP_CIPHER_CTX_ctrl)(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || HALVERY_OPENSSL(EVP_DecryptInit_ex)(ctx.get(), nullptr, nullptr, u(key), u(nonce)) != 1)
        return std::nullopt;
    int len = 0;
    // A null output pointer feeds the additional data, which GCM needs before the ciphertext. A
    // kid other than the one sealed with makes the tag check below fail.
    if (HALVERY_OPENSSL(EVP_DecryptUpdate)(ctx.get(), nullptr, &len, u(additional), int(additional.size())) != 1)
        return std::nullopt;
    QByteArray plain(ciphertext.size() + kTagSize, Qt::Uninitialized);
    int written = 0;
    if (!ciphertext.isEmpty()) {
        if (HALVERY_OPENSSL(EVP_DecryptUpdate)(
                ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len, u(ciphertext), int(ciphertext.size()))
            != 1)
            return std::nullopt;
        written = len;
    }
    if (HALVERY_OPENSSL(EVP_CIPHER_CTX_ctrl)(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1)
        return std::nullopt;
    // The tag is compared here, so until this succeeds the bytes in plain are unverified and must
    // not leave the function. The call overwrites len, which is why written holds the earlier
    // count.
    if (HALVERY_OPENSSL(EVP_DecryptFinal_ex)(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + written, &len)
        != 1)
        return std::nullopt;
    plain.truncate(written + len);
    return plain;
}

} // namespace PushPayloadCrypto

// ---------------------------------------------------------------- opener

QCoro::Task<std::optional<PushPayload>> PushNotificationOpener::open(QVariantMap userInfo) const
{
    const std::optional<QString> kid = userInfoText(userInfo, QStringLiteral("kid"));
    const std::optional<QString> enc = userInfoText(userInfo, QStringLiteral("enc"));
    if (!kid || !enc)
        co_return std::nullopt;
    // After the co_await only locals are used, which live in the coroutine frame, so the opener
    // itself is not read again.
    PushKeyStore *keys = m_keys;
    const std::optional<QByteArray> key = co_await keys->key(*kid);
    if (!key)
        co_return std::nullopt;
    const std::optional<QByteArray> plain = PushPayloadCrypto::open(*enc, *kid, *key);
    if (!plain)
        co_return std::nullopt;
    co_return PushPayload::fromJson(*plain);
}

} // namespace halvery
