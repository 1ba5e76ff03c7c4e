/*
 * Turns an expiry time into label text: milliseconds become whole seconds, then minutes and
 * seconds.
 */
#include "store/pairing/PairingCountdown.h"

#include <cmath>
#include <limits>

namespace halvery::PairingCountdown {

QString countdown(qint64 seconds)
{
    const qint64 s = seconds < 0 ? 0 : seconds;
    // 3725 seconds give 62 and 5, so "62:05".
    return QString::number(s / 60) + u':' + QStringLiteral("%1").arg(s % 60, 2, 10, QChar(u'0'));
}

qint64 secondsLeft(double expiresAtMs, double nowMs)
{
    // Rounding up keeps 1 ms at "0:01"; "Expired" starts at exactly zero.
    const double left = std::ceil((expiresAtMs - nowMs) / 1000.0);
    // NaN fails both limit checks below and must not reach the integer cast.
    if (std::isnan(left))
        return 0;
    // Doubles next to the 64-bit limits are not exact; stay well inside.
    constexpr double kLimit = 9.0e18;
    if (left >= kLimit)
        return qint64(kLimit);
    if (left <= -kLimit)
        return -qint64(kLimit);
    return qint64(left);
}

QString expiryText(double expiresAtMs, double nowMs)
{
    const qint64 left = secondsLeft(expiresAtMs, nowMs);
    if (left < 1)
        return QStringLiteral("Expired");
    return QStringLiteral("Expires in ") + countdown(left);
}

} // namespace halvery::PairingCountdown
