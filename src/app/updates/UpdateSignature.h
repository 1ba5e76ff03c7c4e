#pragma once

// Ed25519 signatures of update artifacts, checked with OpenSSL against the
// public key this build was configured with. A signature covers a short
// statement naming the build and the artifact's length and SHA-256, so a
// feed can neither swap the artifact nor announce a signed older build as a
// newer one.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace halvery::UpdateSignature {

// The 32 raw bytes of a base64 public key; empty when it is not one.
[[nodiscard]] QByteArray publicKey(const QString &base64);
// The statement an update's signature covers:
// "halvery-update\nbuild <build>\nlength <length>\nsha256 <hex>\n".
[[nodiscard]] QByteArray statement(const QString &build, qint64 length, const QByteArray &sha256);
// Whether `signature` (64 bytes) signs `data` under the raw `publicKey`.
[[nodiscard]] bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

} // namespace halvery::UpdateSignature
