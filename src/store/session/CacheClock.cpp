/*
 * Works out what a view shows of a session's cache from a start in milliseconds and a lifetime in
 * seconds. from() builds the clock and shown() first checks the session's state. The methods that
 * depend on the time take it from the caller, so passing one nowMs to all of them keeps fraction,
 * minutes and text in step.
 */
#include "store/session/CacheClock.h"

#include "store/app/CacheWarning.h"
#include "store/session/SessionStats.h"

#include <algorithm>

namespace halvery {

std::optional<CacheClock> CacheClock::from(const SessionInfo &session)
{
    // cacheTouchedAt wins whenever it is set, even if lastReplyAt is later.
    const std::optional<double> start = session.cacheTouchedAt ? session.cacheTouchedAt : session.lastReplyAt;
    if (!start || !session.cacheTtlSeconds || *session.cacheTtlSeconds <= 0)
        return std::nullopt;
    return CacheClock { *start, double(*session.cacheTtlSeconds) };
}

std::optional<CacheClock> CacheClock::shown(const SessionInfo &session)
{
    if (session.finishedAt)
        return std::nullopt;
    if (session.status != SessionStatus::idle && session.status != SessionStatus::permission)
        return std::nullopt;
    return from(session);
}

bool CacheClock::isExpired(double nowMs) const
{
    return nowMs - touchedAtMs > lifetimeSeconds * 1000.0;
}

double CacheClock::fractionLeft(double nowMs) const
{
    // Written as a negation so that NaN is caught along with zero and below, before the division.
    if (!(lifetimeSeconds > 0))
        return 0;
    const double remaining = std::max(0.0, (expiryMs() - nowMs) / 1000.0);
    return std::clamp(remaining / lifetimeSeconds, 0.0, 1.0);
}

qint64 CacheClock::minutesLeft(double nowMs) const
{
    // Cut down to whole minutes: 299 s left gives 4, and a time past expiry gives 0.
    return qint64(std::max(0.0, (expiryMs() - nowMs) / 1000.0) / 60.0);
}

std::optional<QString> CacheClock::minutesText(double nowMs, bool compact) const
{
    if (isExpired(nowMs))
        return std::nullopt;
    // At exactly the expiry the clock is not yet expired and 0 minutes are left, which reads "<1".
    const qint64 minutes = minutesLeft(nowMs);
    const QString number = minutes < 1 ? QStringLiteral("<1") : QString::number(minutes);
    return number + (compact ? QStringLiteral("m") : QStringLiteral(" min"));
}

QList<double> CacheClock::redrawDates(double fromMs) const
{
    QList<double> dates { fromMs };
    const qint64 wholeMinutes = qint64(lifetimeSeconds / 60.0);
    const double expiry = expiryMs();
    // Counting k down gives rising times. A 300 s lifetime gives expiry minus 5, 4, 3, 2 and 1
    // minutes; seen from 90 s after the touch, the first two have passed and are left out.
    for (qint64 k = wholeMinutes; k >= 1; --k) {
        const double at = expiry - double(k) * 60'000.0;
        if (at > fromMs)
            dates.append(at);
    }
    // One second late on purpose: isExpired() is still false at the expiry itself.
    if (expiry + 1000.0 > fromMs)
        dates.append(expiry + 1000.0);
    dates.append(kDistantFuture);
    return dates;
}

double CacheClock::nextRedraw(double nowMs) const
{
    const QList<double> dates = redrawDates(nowMs);
    // Entry 0 is nowMs itself, so the next moment is entry 1.
    return dates.size() > 1 ? dates.at(1) : kDistantFuture;
}

QString CacheClock::lifetimeName() const
{
    // 300 s gives "5-minute", 3600 s "1-hour" and 5400 s "90-minute", as 90 is no whole number of
    // hours. Less than a minute is named "1-minute".
    const qint64 minutes = qint64(lifetimeSeconds / 60.0);
    if (minutes < 1 || minutes % 60 != 0)
        return QString::number(std::max<qint64>(minutes, 1)) + QStringLiteral("-minute cache");
    return QString::number(minutes / 60) + QStringLiteral("-hour cache");
}

std::optional<QString> CacheClock::rewriteText(const SessionInfo &session)
{
    if (!session.context || session.context->usedTokens < 1)
        return std::nullopt;
    QString text = SessionStats::tokenText(session.context->usedTokens) + QStringLiteral(" tokens");
    if (session.cacheRewriteUsd)
        text += QStringLiteral(" (") + CacheWarning::approximateCost(*session.cacheRewriteUsd) + QLatin1Char(')');
    return text;
}

QString CacheClock::spokenText(const CacheClock &clock, double nowMs)
{
    if (clock.isExpired(nowMs))
        return QStringLiteral("cache expired");
    const qint64 minutes = clock.minutesLeft(nowMs);
    if (minutes < 1)
        return QStringLiteral("cache less than a minute left");
    return QStringLiteral("cache %1 %2 left").arg(minutes).arg(minutes == 1 ? QStringLiteral("minute") : QStringLiteral("minutes"));
}

std::optional<QString> CacheClock::listSpokenText(const SessionInfo &session, double nowMs)
{
    const std::optional<CacheClock> clock = shown(session);
    if (!clock)
        return std::nullopt;
    return spokenText(*clock, nowMs);
}

} // namespace halvery
