/*
 * Converts between bytes and unpadded base64url, where decode() uses encode() to confirm that its
 * input was the canonical text.
 */
#include "net/relay/Base64URL.h"

namespace halvery::Base64URL {

namespace {
bool isAlphabet(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
}
} // namespace

std::optional<QByteArray> decode(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    for (QChar c : text) {
        if (!isAlphabet(c))
            return std::nullopt;
    }
    QByteArray padded = text.toLatin1();
    while (padded.size() % 4 != 0)
        padded.append('=');
    const auto result = QByteArray::fromBase64Encoding(
        padded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    // "QQ" and "QR" can both stand for the one byte "A", but only "QQ" is what encode() gives for
    // it, so "QR" is refused.
    if (encode(result.decoded) != text)
        return std::nullopt;
    return result.decoded;
}

QString encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace halvery::Base64URL
