/*
 * Makes, requests and checks the HMAC by which the local server proves that it holds the local
 * token. A caller takes a nonce from makeNonce, sends it with requestProof and gives the answer,
 * with the same nonce and its own token, to matches. requestProof reports failure by exception,
 * matches by false.
 */
#include "net/local/ServerIdentityProof.h"

#include "net/http/DeadlineRequest.h"
#include "platform/OpenSslCalls.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace halvery {

// m_what is built from m_reason, because the parameter has been moved from by then; this relies on
// the members' order of declaration. It is stored because what() returns a pointer into it.
IdentityProofError::IdentityProofError(QString reason)
    : m_reason(std::move(reason))
    , m_what(m_reason.toUtf8())
{
}

namespace ServerIdentityProof {

QString makeNonce()
{
    QByteArray bytes(32, '\0');
    // Ends the program instead of going on, since a nonce that is not random would make the proof
    // worthless.
    if (HALVERY_OPENSSL(RAND_bytes)(reinterpret_cast<unsigned char *>(bytes.data()), int(bytes.size())) != 1)
        qFatal("The system random generator failed");
    return hexString(bytes);
}

QString hexString(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

std::optional<QByteArray> dataFromHex(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() % 2 != 0)
        return std::nullopt;
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    QByteArray out;
    out.reserve(utf8.size() / 2);
    for (qsizetype i = 0; i < utf8.size(); i += 2) {
        const int high = nibble(utf8[i]);
        const int low = nibble(utf8[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first digit gives the upper four bits: "7f" has high = 7 and low = 15, so the byte
        // is 7 * 16 + 15 = 127.
        out.append(char(high << 4 | low));
    }
    return out;
}

bool matches(const QString &proof, const QString &localToken, const QString &nonce)
{
    // A SHA-256 HMAC has 32 bytes, hence 64 digits.
    if (proof.toUtf8().size() != 64)
        return false;
    const auto claimed = dataFromHex(proof);
    if (!claimed)
        return false;
    const QByteArray key = localToken.toUtf8();
    // The message is the nonce's hex text, 64 bytes for one from makeNonce, not the 32 bytes it
    // encodes. The server must hash the same text.
    const QByteArray message = nonce.toUtf8();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    if (!HALVERY_OPENSSL(HMAC)(HALVERY_OPENSSL(EVP_sha256)(), key.constData(), int(key.size()),
            reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()), mac, &macLength))
        return false;
    // CRYPTO_memcmp reads exactly 32 bytes from both buffers, so both lengths must be settled
    // first.
    if (macLength != 32 || claimed->size() != 32)
        return false;
    return HALVERY_OPENSSL(CRYPTO_memcmp)(mac, claimed->constData(), 32) == 0;
}

QCoro::Task<QString> requestProof(QUrl serverURL, QString nonce, Clock &clock)
{
    QNetworkRequest request(appendingPath(serverURL, QString::fromLatin1(kPath)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const QByteArray body
        = QJsonDocument(QJsonObject { { QStringLiteral("nonce"), nonce } }).toJson(QJsonDocument::Compact);
    const QByteArray verb("POST");
    const DeadlineResult result = co_await sendWithDeadline(request, verb, body, kTimeoutMs, clock);
    if (!result.answered)
        throw IdentityProofError(result.error);
    if (result.status != 200)
        throw IdentityProofError(QStringLiteral("bad server response (HTTP %1)").arg(result.status));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(result.body, &parseError);
    const QJsonValue proof = document.object().value(QLatin1String("proof"));
    // object() gives an empty object when the document is none, so the lookup may come before this
    // check. Malformed JSON, a missing proof and one that is not a string all end here.
    if (!document.isObject() || !proof.isString())
        throw IdentityProofError(QStringLiteral("the answer holds no proof"));
    co_return proof.toString();
}

} // namespace ServerIdentityProof
} // namespace halvery
