/*
 * Stateless helpers that turn pairing records, a server entry or a key into what the pairing views
 * show. Times are passed in rather than read from a clock, so the same input gives the same text.
 */
#include "ui/pairing/PairingTexts.h"

#include "net/ServerEntry.h"
#include "net/api/PairingRecords.h"
#include "store/pairing/PairingModel.h"
#include "ui/kit/RelativeDate.h"

#include <QtCore/QCryptographicHash>

namespace halvery {

namespace PairingTexts {

QString relativeDate(double atMs, double nowMs)
{
    return RelativeDate::named(atMs, nowMs);
}

MarkedText deviceDetail(const PairedDeviceRow &device, double nowMs)
{
    if (!device.lastSeenAt)
        return device.platform + u", never connected";
    return device.platform + u", last seen " + MarkedText::name(relativeDate(*device.lastSeenAt, nowMs));
}

QString unpairedHint(const std::optional<QString> &platform)
{
    // An unknown platform is treated like "darwin" and gets the longer hint.
    if (!platform || *platform == QLatin1String("darwin"))
        return QStringLiteral("Get a code from Settings > Pairing in the Halvery app on that computer, or on a device "
                              "already paired with this server.");
    return QStringLiteral("Get a code from Settings > Pairing on a device already paired with this server.");
}

bool asksForQRCode(const std::optional<ServerEntry> &entry)
{
    if (!entry)
        return false;
    if (entry->relay)
        return true;
    // The dot is part of the match: "x." before the domain counts, but the bare domain or a name
    // merely ending in the same letters does not.
    const QString host = entry->url.host(QUrl::FullyEncoded).toLower();
    return !host.isEmpty() && host.endsWith(QLatin1Char('.') + QLatin1String(RelayRoute::kPlaceholderDomain));
}

QString keyFingerprint(const QString &serverKey)
{
    // Without the abort flag, invalid characters would be skipped and a damaged key would still
    // get a fingerprint.
    const QByteArray key = QByteArray::fromBase64(
        serverKey.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (key.isEmpty())
        return {};
    // 8 bytes give 16 hex digits, which the loop cuts at 0, 4, 8 and 12.
    const QByteArray hex = QCryptographicHash::hash(key, QCryptographicHash::Sha256).left(8).toHex();
    QStringList groups;
    for (int i = 0; i < hex.size(); i += 4)
        groups.append(QString::fromLatin1(hex.mid(i, 4)));
    return groups.join(QLatin1Char(' '));
}

} // namespace PairingTexts

} // namespace halvery
