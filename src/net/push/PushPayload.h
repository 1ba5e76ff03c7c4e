#pragma once

// A relayed push's sealed payload. The notification's user info carries
// "kid" (the push key's id) and "enc": base64url of
//   version 1 (1 byte) ‖ AES-GCM nonce (12) ‖ ciphertext ‖ tag (16)
// sealed with AES-256-GCM under the push key, with the additional data
// label ‖ 0 ‖ UTF-8 key id. The plaintext is a JSON object with "kind"
// ("alert" or "clear"), optional "title", "body", "threadId", and any other
// string, number or boolean members, all kept in the user info. Every
// failure gives none, silently.

#include "net/push/PushKeyStore.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

namespace halvery {

struct PushPayloadValue
{
    std::variant<QString, double, bool> value;
    bool operator==(const PushPayloadValue &) const = default;
};

struct PushPayload
{
    enum class Kind { alert, clear };

    Kind kind = Kind::alert;
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QString> threadId;
    QMap<QString, PushPayloadValue> userInfo;
    bool operator==(const PushPayload &) const = default;

    [[nodiscard]] static std::optional<PushPayload> fromJson(const QByteArray &json);
    // The user info as a notification carries it: texts, booleans, and
    // numbers as 64-bit integers when whole and below 2^53 in magnitude.
    [[nodiscard]] QVariantMap userInfoDictionary() const;
};

namespace PushPayloadCrypto {
// The additional authenticated data of a key id.
[[nodiscard]] QByteArray aad(const QString &kid);
// The plaintext of an envelope text, or none.
[[nodiscard]] std::optional<QByteArray> open(const QString &enc, const QString &kid, const QByteArray &key);
} // namespace PushPayloadCrypto

class PushNotificationOpener
{
public:
    explicit PushNotificationOpener(PushKeyStore &keys)
        : m_keys(&keys)
    {
    }
    // The payload of a notification's user info; the store is asked only
    // when "kid" and "enc" are both texts.
    QCoro::Task<std::optional<PushPayload>> open(QVariantMap userInfo) const;

private:
    PushKeyStore *m_keys;
};

} // namespace halvery
