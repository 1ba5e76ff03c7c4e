/*
 * Turns token counts, dollar amounts and reset times into short display strings, keeping no state
 * between calls. tokenText and costText are the base formatters that the turn cost line, its help
 * text and the status line build on. Both reset texts go through TimeLeft::until and differ only
 * in wording, while visibleWindows picks the usage windows still running at the given time.
 */
#include "store/session/SessionStats.h"

#include <algorithm>
#include <cmath>

namespace halvery::SessionStats {

QString tokenText(qint64 count)
{
    const qint64 m = std::max<qint64>(0, count);
    if (m < 1000)
        return QString::number(m);
    // Integer division cuts the rest, so 999,999 reads "999k" and cannot become "1000k".
    if (m < 1'000'000)
        return QString::number(m / 1000) + QLatin1Char('k');
    const qint64 whole = m / 1'000'000;
    // The first decimal of the millions: 1,150,000 / 100,000 is 11 and 11 % 10 is 1, giving
    // "1.1M". For 1,050,000 it is 10 % 10 = 0, and the decimal is left out.
    const qint64 tenths = (m / 100'000) % 10;
    QString text = QString::number(whole);
    if (tenths != 0)
        text += QLatin1Char('.') + QString::number(tenths);
    return text + QLatin1Char('M');
}

QString costText(double usd)
{
    // Below half a cent "%.2f" would print "$0.00" and make a real cost look free.
    if (usd > 0 && usd < 0.005)
        return QStringLiteral("<$0.01");
    // The comparison is false for NaN and negative zero too, so both print as "$0.00".
    return QString::asprintf("$%.2f", usd > 0 ? usd : 0.0);
}

QString turnCostText(const TurnCost &cost)
{
    QStringList pieces;
    const auto add = [&pieces](const char *label, const std::optional<qint64> &count) {
        if (count && *count >= 1)
            pieces << QLatin1String(label) + QLatin1Char(' ') + tokenText(*count);
    };
    add("in", cost.inputTokens);
    add("out", cost.outputTokens);
    add("c_read", cost.cacheReadTokens);
    add("c_write", cost.cacheWriteTokens);
    // Added without a check, so the line holds at least the total even when no count is present.
    pieces << costText(cost.totalUsd);
    return pieces.join(QStringLiteral(" · "));
}

QString turnCostHelp(const TurnCost &cost)
{
    return QStringList {
        QStringLiteral("Cost of this turn"),
        QStringLiteral("in: uncached input tokens"),
        QStringLiteral("c_read: tokens read from the prompt cache"),
        QStringLiteral("in + c_read cost ") + costText(cost.contextUsd),
        QStringLiteral("c_write: tokens written to the prompt cache, ") + costText(cost.cacheWriteUsd),
        QStringLiteral("out: output tokens, ") + costText(cost.outputUsd),
    }
        .join(QLatin1Char('\n'));
}

std::optional<QString> effortText(const std::optional<EffortLevel> &effort)
{
    if (!effort)
        return std::nullopt;
    switch (*effort) {
    case EffortLevel::low:
        return QStringLiteral("low");
    case EffortLevel::medium:
        return QStringLiteral("medium");
    case EffortLevel::high:
        return QStringLiteral("high");
    case EffortLevel::xhigh:
        return QStringLiteral("xhigh");
    case EffortLevel::max:
        return QStringLiteral("max");
    // Leaves the switch for the shared nullopt below. Without a default label, compilers can warn
    // when a new level is not handled here.
    case EffortLevel::unknown:
        break;
    }
    return std::nullopt;
}

StatusLineParts statusLineParts(const SessionInfo &info, qint64 budgetTokens)
{
    StatusLineParts parts;
    if (info.context) {
        parts.contextTokens = tokenText(info.context->usedTokens);
        // A budget below 1 gives 0 instead of a division by zero. The fraction is not capped:
        // 300,000 used of 200,000 gives 1.5.
        parts.budgetFraction = budgetTokens >= 1
            ? double(std::max<qint64>(0, info.context->usedTokens)) / double(budgetTokens)
            : 0.0;
    }
    if (info.cacheWriteTokens && *info.cacheWriteTokens >= 1)
        parts.cacheWrites = QString(QChar(0x270E)) + tokenText(*info.cacheWriteTokens);
    if (info.costUsd)
        parts.cost = costText(*info.costUsd);
    return parts;
}

std::optional<TimeLeft> TimeLeft::until(double resetsAtMs, double nowMs)
{
    const double seconds = (resetsAtMs - nowMs) / 1000.0;
    // Written as a negation so that a NaN time also counts as no time left.
    if (!(seconds > 0))
        return std::nullopt;
    // Cuts to whole minutes: 119 s gives 1, and 30 s gives a TimeLeft of 0 minutes, which callers
    // must tell apart from nullopt.
    return TimeLeft { qint64(seconds / 60.0) };
}

QString resetPhrase(double resetsAtMs, double nowMs)
{
    const std::optional<TimeLeft> left = TimeLeft::until(resetsAtMs, nowMs);
    if (!left)
        return QStringLiteral("now");
    const qint64 m = left->minutes;
    if (m == 0)
        return QStringLiteral("in under a minute");
    if (m < 60)
        return QStringLiteral("in %1 min").arg(m);
    if (m < 1440) {
        if (m % 60 == 0)
            return QStringLiteral("in %1 h").arg(m / 60);
        return QStringLiteral("in %1 h %2 min").arg(m / 60).arg(m % 60);
    }
    // Hours beyond the full days; leftover minutes are dropped. For 1,500 minutes, 25 % 24 is 1
    // and 1,500 / 1,440 is 1: "in 1 d 1 h".
    const qint64 hours = (m / 60) % 24;
    if (hours == 0)
        return QStringLiteral("in %1 d").arg(m / 1440);
    return QStringLiteral("in %1 d %2 h").arg(m / 1440).arg(hours);
}

QString resetText(double resetsAtMs, double nowMs)
{
    const std::optional<TimeLeft> left = TimeLeft::until(resetsAtMs, nowMs);
    if (!left)
        return QStringLiteral("now");
    const qint64 m = left->minutes;
    if (m == 0)
        return QStringLiteral("<1m");
    if (m < 60)
        return QStringLiteral("%1m").arg(m);
    // Unlike resetPhrase, zero parts stay: 120 minutes reads "2h 0m".
    if (m < 1440)
        return QStringLiteral("%1h %2m").arg(m / 60).arg(m % 60);
    return QStringLiteral("%1d %2h").arg(m / 1440).arg((m / 60) % 24);
}

QList<LimitWindow> visibleWindows(const std::optional<UsageLimits> &limits, double nowMs)
{
    QList<LimitWindow> windows;
    if (!limits)
        return windows;
    const auto add = [&](const char *label, const std::optional<UsageWindow> &window) {
        // A window resetting exactly at nowMs is left out, the same boundary at which
        // TimeLeft::until returns none.
        if (window && window->resetsAt > nowMs)
            windows.append(LimitWindow { QLatin1String(label), *window });
    };
    add("5h", limits->fiveHour);
    add("7d", limits->sevenDay);
    return windows;
}

} // namespace halvery::SessionStats
