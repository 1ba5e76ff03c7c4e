#pragma once

// The push key of a relay server, derived from this device's static key for
// the server's relay room and the server's static public key, as the
// server's push sender derives it from its side:
//   key = HKDF-SHA256(ikm = X25519(device, server), salt = room id bytes,
//                     info = label ‖ 0 ‖ server key ‖ device public key), 32 bytes
//   kid = base64url of the first 16 bytes of SHA-256(device public key)

#include "net/relay/NoiseIK.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <variant>

namespace halvery::PushKeyDerivation {

// Shared with the push sender and with the sealed payloads' additional data.
inline constexpr char kLabel[] = "halvery-push-key1";
static_assert(sizeof(kLabel) - 1 == 17);

// The label and one zero byte (18 bytes).
[[nodiscard]] QByteArray infoPrefix();
// The 22-character key id of a device public key.
[[nodiscard]] QString kid(const QByteArray &devicePublicKey);

struct Derived
{
    QString kid;
    QByteArray key;
};
// The key and key id, or the text of what failed (a server key that is not
// 32 bytes, a refused key agreement).
[[nodiscard]] std::variant<Derived, QString> derive(
    const NoiseIK::PrivateKey &device, const QByteArray &serverKey, const QByteArray &roomBytes);

} // namespace halvery::PushKeyDerivation
