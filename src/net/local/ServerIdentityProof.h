#pragma once

// The pieces of the local server's identity proof: the app sends a fresh
// nonce, the server answers with the HMAC-SHA256 of the nonce text keyed by
// the local token, and the app checks it with the token it read itself.

#include "net/Clock.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace halvery {

// The proof request failed: no answer, a status other than 200, or no proof.
class IdentityProofError : public std::exception
{
public:
    explicit IdentityProofError(QString reason);
    [[nodiscard]] const QString &reason() const { return m_reason; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_reason;
    QByteArray m_what;
};

namespace ServerIdentityProof {

inline constexpr const char *kPath = "api/identity-proof";
inline constexpr qint64 kTimeoutMs = 5000;

// 32 random bytes as 64 lower-case hex digits.
[[nodiscard]] QString makeNonce();
// Two lower-case hex digits per byte.
[[nodiscard]] QString hexString(const QByteArray &bytes);
// Nothing unless the text is an even-length run of hex pairs (either case).
[[nodiscard]] std::optional<QByteArray> dataFromHex(const QString &text);
// Whether `proof` (64 hex digits) is the HMAC-SHA256 of the nonce text keyed
// by the local token; compared in constant time.
[[nodiscard]] bool matches(const QString &proof, const QString &localToken, const QString &nonce);
// POST <server>/api/identity-proof {"nonce": …} without any authorization;
// the "proof" of a 200 answer. Throws IdentityProofError otherwise.
QCoro::Task<QString> requestProof(QUrl serverURL, QString nonce, Clock &clock = Clock::system());

} // namespace ServerIdentityProof
} // namespace halvery
