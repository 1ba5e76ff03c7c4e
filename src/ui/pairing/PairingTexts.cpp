#include "ui/pairing/PairingTexts.h"

#include "net/ServerEntry.h"
#include "net/api/PairingRecords.h"
#include "store/pairing/PairingModel.h"

#include <QtCore/QCryptographicHash>

#include <cmath>

namespace halvery {

namespace PairingTexts {

QString relativeDate(double atMs, double nowMs)
{
    const double seconds = (nowMs - atMs) / 1000.0;
    const bool past = seconds >= 0;
    const qint64 s = qint64(std::floor(std::abs(seconds)));
    auto phrase = [past](qint64 n, const char *unit) {
        const QString words = QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(unit)).arg(n == 1 ? "" : "s");
        return past ? words + QStringLiteral(" ago") : QStringLiteral("in ") + words;
    };
    if (s < 60)
        return QStringLiteral("now");
    if (s < 3600)
        return phrase(s / 60, "minute");
    if (s < 86400)
        return phrase(s / 3600, "hour");
    const qint64 days = s / 86400;
    if (days == 1)
        return past ? QStringLiteral("yesterday") : QStringLiteral("tomorrow");
    if (days < 7)
        return phrase(days, "day");
    if (days < 30)
        return phrase(days / 7, "week");
    if (days < 365)
        return phrase(days / 30, "month");
    return phrase(days / 365, "year");
}

QString deviceDetail(const PairedDevice &device, double nowMs)
{
    if (!device.lastSeenAt)
        return platformTitle(device) + QStringLiteral(", never connected");
    return platformTitle(device) + QStringLiteral(", last seen ") + relativeDate(*device.lastSeenAt, nowMs);
}

QString unpairedHint(const std::optional<QString> &platform)
{
    if (!platform || *platform == QLatin1String("darwin"))
        return QStringLiteral("Get a code from Settings > Pairing in the Halvery app on that Mac, or on a device "
                              "already paired with this server.");
    return QStringLiteral("Get a code from Settings > Pairing on a device already paired with this server.");
}

bool asksForQRCode(const std::optional<ServerEntry> &entry)
{
    if (!entry)
        return false;
    if (entry->relay)
        return true;
    const QString host = entry->url.host(QUrl::FullyEncoded).toLower();
    return !host.isEmpty() && host.endsWith(QLatin1Char('.') + QLatin1String(RelayRoute::kPlaceholderDomain));
}

QString keyFingerprint(const QString &serverKey)
{
    const QByteArray key = QByteArray::fromBase64(
        serverKey.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (key.isEmpty())
        return {};
    const QByteArray hex = QCryptographicHash::hash(key, QCryptographicHash::Sha256).left(8).toHex();
    QStringList groups;
    for (int i = 0; i < hex.size(); i += 4)
        groups.append(QString::fromLatin1(hex.mid(i, 4)));
    return groups.join(QLatin1Char(' '));
}

} // namespace PairingTexts

} // namespace halvery
