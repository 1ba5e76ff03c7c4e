/*
 * Formats a moment as a clock time, with the day in front when it differs from the day of
 * `nowSecs`. The public timeText() overloads share one private function, which takes the zone as a
 * pointer, null meaning local time.
 */
#include "store/session/ChatTimeText.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>

namespace halvery::ChatTimeText {

namespace {

// Converting NaN or a value outside qint64 would be undefined, so NaN becomes 0 and the rest is
// clamped first.
qint64 heldMs(double ms)
{
    // About 270 million years either side of 1970: inside what QDateTime holds.
    constexpr double kLimit = 8.5e18;
    return std::isnan(ms) ? 0 : qint64(std::llround(std::clamp(ms, -kLimit, kLimit)));
}

// In `zone`, or in local time without one.
QDateTime at(double ms, const QTimeZone *zone)
{
    return zone ? QDateTime::fromMSecsSinceEpoch(heldMs(ms), *zone) : QDateTime::fromMSecsSinceEpoch(heldMs(ms));
}

QString timeText(double dateSecs, double nowSecs, bool includesSeconds, const QTimeZone *zone)
{
    const QDateTime date = at(dateSecs * 1000.0, zone);
    QString pattern = includesSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    // Compares calendar days, not hours passed: 23:59 seen at 00:01 already gets its day.
    if (date.date() != at(nowSecs * 1000.0, zone).date())
        pattern.prepend(QStringLiteral("MMM d, "));
    return QLocale::c().toString(date, pattern);
}

} // namespace

QDateTime dateTime(double ms, const QTimeZone &zone)
{
    return at(ms, &zone);
}

QString timeText(double dateSecs, double nowSecs, bool includesSeconds, const QTimeZone &zone)
{
    return timeText(dateSecs, nowSecs, includesSeconds, &zone);
}

QString timeText(double dateSecs, double nowSecs, bool includesSeconds)
{
    return timeText(dateSecs, nowSecs, includesSeconds, nullptr);
}

} // namespace halvery::ChatTimeText
