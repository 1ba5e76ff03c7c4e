/*
 * Turns the text of a pairing link into a PairingOffer or into one of three errors: notHalvery,
 * needsUpdate or expired. Both parse overloads lead to parseLink, which splits the link, collects
 * the query values it knows and checks them one after the other, so the order of the checks
 * decides which error is reported. The current time comes in as a parameter, in milliseconds. Only
 * the name is optional: a missing or unusable one leaves the offer without a name.
 */
#include "net/relay/PairingOffer.h"

#include "net/relay/Base64URL.h"
#include "net/relay/LinkComponents.h"

#include <QtCore/QHash>
#include <QtCore/QTextBoundaryFinder>

#include <limits>

namespace halvery {

namespace {

// Unpadded base64url carries 6 bits a character: 32 bytes are 256 bits and need 43 characters, 16
// bytes are 128 bits and need 22.
constexpr qsizetype kKeyLength = 43;
constexpr qsizetype kKeyBytes = 32;
constexpr qsizetype kSecretLength = 22;
constexpr qsizetype kSecretBytes = 16;
constexpr qsizetype kRoomLength = 22;
constexpr qsizetype kMaxNameLength = 64;
// A name's characters are counted as the user sees them (clusters), and its
// UTF-16 units are bounded too, so that a cluster cannot hide any amount of
// combining marks. Four units a character leave room for emoji sequences.
constexpr qsizetype kMaxNameUnits = 4 * kMaxNameLength;
// A link the server makes stays well below this (every value has a fixed or
// bounded size; the name at most 256 units, percent-encoded); anything
// longer is refused before it is read.
constexpr qsizetype kMaxLinkLength = 4096;
// A pairing code lives minutes; an expiry further ahead than a day is no code
// this product shows (and would not fit the times the sheet formats).
constexpr double kMaxExpiryAheadMs = 24.0 * 3600 * 1000;
constexpr quint64 kNewestVersion = 1;

// Compares with '0' to '9' directly, because QChar::isDigit would also take the digits of other
// scripts.
bool isAsciiDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool decodesTo(const QString &text, qsizetype length, qsizetype bytes)
{
    if (perceivedLength(text) != length)
        return false;
    const auto decoded = Base64URL::decode(text);
    return decoded && decoded->size() == bytes;
}

} // namespace

// The finder starts at position 0 and returns -1 past the end, so each boundary found closes one
// cluster. An "e" followed by a combining accent is two UTF-16 units but counts as 1.
qsizetype perceivedLength(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// Takes digits only, with no sign or spaces; leading zeros are fine, so "007" gives 7.
std::optional<quint64> PairingOffer::decimalInteger(const QString &text)
{
    if (!isAsciiDigits(text))
        return std::nullopt;
    quint64 value = 0;
    constexpr quint64 kMax = std::numeric_limits<quint64>::max();
    for (QChar c : text) {
        const quint64 digit = quint64(c.unicode() - u'0');
        // Tests before multiplying, as the product could wrap. The maximum ends in ...1615: once
        // value is ...161, a last digit of 5 still fits, while 6 lowers the bound to ...160 and is
        // refused.
        if (value > (kMax - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

bool PairingOffer::isValidPort(const QString &text)
{
    if (!isAsciiDigits(text))
        return false;
    const auto value = decimalInteger(text);
    return value && *value >= 1 && *value <= 65535;
}

// Upper case is refused, not folded. Empty parts are kept when splitting, so "a..b", a trailing
// dot and an empty text each leave an empty label and fail.
bool PairingOffer::isDNSName(const QString &text)
{
    const QStringList labels = text.split(u'.', Qt::KeepEmptyParts);
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > 63)
            return false;
        if (label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        for (QChar c : label) {
            const char16_t u = c.unicode();
            if (!((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'))
                return false;
        }
    }
    return true;
}

bool PairingOffer::isValidRelay(const QString &text)
{
    // The bracket form is handled first because its colons would confuse the split below. "[::1]"
    // and "[::1]:8080" pass; "[::1]:" fails, as an empty port is not valid.
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0 || text.left(close + 1) != QLatin1String("[::1]"))
            return false;
        const QString after = text.mid(close + 1);
        return after.isEmpty() || (after.startsWith(u':') && isValidPort(after.mid(1)));
    }
    const QStringList pieces = text.split(u':', Qt::KeepEmptyParts);
    if (pieces.size() > 2)
        return false;
    if (pieces.size() == 2 && !isValidPort(pieces[1]))
        return false;
    const QString &name = pieces[0];
    return name == QLatin1String("127.0.0.1") || name == QLatin1String("localhost") || isDNSName(name);
}

bool PairingOffer::isRoomId(const QString &text)
{
    if (text.size() != kRoomLength)
        return false;
    for (qsizetype i = 0; i < kRoomLength - 1; ++i) {
        const char16_t u = text[i].unicode();
        const bool ok
            = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    // 21 characters hold 126 of the 128 bits, so the last one carries 2 bits and its low four must
    // be zero. That leaves the values 0, 16, 32 and 48, which are A, Q, g and w, and so one
    // spelling for each id.
    const char16_t last = text[kRoomLength - 1].unicode();
    return last == 'A' || last == 'Q' || last == 'g' || last == 'w';
}

std::optional<QString> PairingOffer::macNameFrom(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    QString kept;
    kept.reserve(value->size());
    // Walks whole code points, so a surrogate pair is judged as one character. Format characters
    // include the zero-width joiner, so an emoji joined from three counts as three afterwards.
    for (const char32_t scalar : value->toUcs4()) {
        const QChar::Category category = QChar::category(scalar);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        kept.append(QString::fromUcs4(&scalar, 1));
    }
    // Trimmed after the filter, since removing an invisible character can leave a space at either
    // end.
    const QString name = kept.trimmed();
    if (name.size() > kMaxNameUnits)
        return std::nullopt;
    const qsizetype length = perceivedLength(name);
    if (length < 1 || length > kMaxNameLength)
        return std::nullopt;
    return name;
}

PairingOfferResult PairingOffer::parse(const QString &text, double nowMs)
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.size() > kMaxLinkLength)
        return PairingOfferError::notHalvery;
    return parseLink(trimmed.toString(), nowMs);
}

PairingOfferResult PairingOffer::parse(const QUrl &url, double nowMs)
{
    return parseLink(url.toString(QUrl::FullyEncoded), nowMs);
}

PairingOfferResult PairingOffer::parseLink(const QString &link, double nowMs)
{
    // Checked here as well because the QUrl overload comes in without a length check.
    if (link.size() > kMaxLinkLength)
        return PairingOfferError::notHalvery;
    // Scheme and host are compared as the link writes them, so the link is
    // split from its text (QUrl would lower-case both).
    const auto parts = LinkComponents::split(link);
    if (!parts)
        return PairingOfferError::notHalvery;
    if (parts->scheme != QLatin1String("halvery") || parts->host != QLatin1String("pair")
        || !(parts->path.isEmpty() || parts->path == QLatin1String("/")))
        return PairingOfferError::notHalvery;

    static const QStringList kNames = { QStringLiteral("v"), QStringLiteral("relay"), QStringLiteral("room"),
        QStringLiteral("key"), QStringLiteral("secret"), QStringLiteral("exp"), QStringLiteral("name") };
    QHash<QString, QString> values;
    for (const auto &item : parts->queryItems.value_or(QList<LinkComponents::QueryItem>())) {
        // Unknown names are skipped, even when repeated. A known name given twice is refused, as
        // it would be unclear which value counts.
        if (!kNames.contains(item.name))
            continue;
        if (values.contains(item.name))
            return PairingOfferError::notHalvery;
        values.insert(item.name, item.value);
    }

    const auto version
        = values.contains(QStringLiteral("v")) ? decimalInteger(values.value(QStringLiteral("v"))) : std::nullopt;
    if (!version)
        return PairingOfferError::notHalvery;
    // Checked before the other fields, so a link of a newer version asks for an update even if its
    // fields would not pass the rules below.
    if (*version > kNewestVersion)
        return PairingOfferError::needsUpdate;

    const auto relay = values.find(QStringLiteral("relay"));
    if (relay == values.end() || !isValidRelay(*relay))
        return PairingOfferError::notHalvery;
    const auto room = values.find(QStringLiteral("room"));
    if (room == values.end() || !isRoomId(*room))
        return PairingOfferError::notHalvery;
    const auto key = values.find(QStringLiteral("key"));
    if (key == values.end() || !decodesTo(*key, kKeyLength, kKeyBytes))
        return PairingOfferError::notHalvery;
    const auto secret = values.find(QStringLiteral("secret"));
    if (secret == values.end() || !decodesTo(*secret, kSecretLength, kSecretBytes))
        return PairingOfferError::notHalvery;
    const auto exp
        = values.contains(QStringLiteral("exp")) ? decimalInteger(values.value(QStringLiteral("exp"))) : std::nullopt;
    if (!exp)
        return PairingOfferError::notHalvery;
    // The link gives seconds, nowMs is in milliseconds: 1700000000 becomes 1700000000000. The
    // largest quint64 times 1000 still fits a double, and the limit below refuses it.
    const double expiresAt = double(*exp) * 1000.0;
    // An expiry equal to nowMs counts as expired. Both comparisons are written negated so that a
    // NaN time is refused, not let through.
    if (!(expiresAt > nowMs))
        return PairingOfferError::expired;
    if (!(expiresAt - nowMs <= kMaxExpiryAheadMs))
        return PairingOfferError::notHalvery;

    const auto name = values.find(QStringLiteral("name"));
    PairingOffer offer;
    offer.route = RelayRoute { *relay, *room, *key };
    offer.secret = *secret;
    offer.expiresAt = expiresAt;
    offer.macName = macNameFrom(name == values.end() ? std::nullopt : std::optional<QString>(*name));
    return offer;
}

} // namespace halvery
