#pragma once

// Ed25519 signatures of update artifacts, checked with OpenSSL against the
// public key this build was configured with.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace halvery::UpdateSignature {

// The 32 raw bytes of a base64 public key; empty when it is not one.
[[nodiscard]] QByteArray publicKey(const QString &base64);
// Whether `signature` (64 bytes) signs `data` under the raw `publicKey`.
[[nodiscard]] bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

} // namespace halvery::UpdateSignature
