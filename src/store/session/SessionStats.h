#pragma once

// Compact texts of a session's figures, one form everywhere they are shown:
// token counts, dollar amounts, a turn's cost, effort names, the composer's
// status numbers, usage-limit windows and the time until they reset. Every
// function is pure: the current time is an argument, never read inside.

#include "wire/session/SessionInfo.h"
#include "wire/session/TurnCost.h"
#include "wire/session/UsageLimits.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery::SessionStats {

// A token count: 999 -> "999", 1,500 -> "1k", 1,150,000 -> "1.1M",
// 1,050,000 -> "1M" (digits are cut, never rounded); negative counts read "0".
[[nodiscard]] QString tokenText(qint64 count);

// A dollar amount: "<$0.01" above 0 and below half a cent, else "$%.2f"
// (negative amounts read "$0.00").
[[nodiscard]] QString costText(double usd);

// "in 12k · out 850 · c_read 1.2M · $0.42": the counts present and at least
// 1, then the turn's total.
[[nodiscard]] QString turnCostText(const TurnCost &cost);
// Six lines explaining the turn line, with the context, cache-write and
// output costs.
[[nodiscard]] QString turnCostHelp(const TurnCost &cost);

// "low" … "max"; none for an absent or unknown level.
[[nodiscard]] std::optional<QString> effortText(const std::optional<EffortLevel> &effort);

struct StatusLineParts
{
    std::optional<double> budgetFraction;
    std::optional<QString> contextTokens;
    std::optional<QString> cacheWrites; // "✎" and the count
    std::optional<QString> cost;

    bool operator==(const StatusLineParts &) const = default;
};

// The composer's status numbers of a session against a context budget.
[[nodiscard]] StatusLineParts statusLineParts(const SessionInfo &info, qint64 budgetTokens);

// Whole minutes until `resetsAtMs`; none once the reset is now or past.
struct TimeLeft
{
    qint64 minutes = 0;

    [[nodiscard]] static std::optional<TimeLeft> until(double resetsAtMs, double nowMs);
    bool operator==(const TimeLeft &) const = default;
};

// "now", "in under a minute", "in 45 min", "in 1 h 30 min", "in 2 d",
// "in 1 d 1 h".
[[nodiscard]] QString resetPhrase(double resetsAtMs, double nowMs);
// "now", "<1m", "45m", "2h 0m", "2d 0h".
[[nodiscard]] QString resetText(double resetsAtMs, double nowMs);

struct LimitWindow
{
    QString label; // "5h" or "7d"
    UsageWindow window;

    bool operator==(const LimitWindow &) const = default;
};

// The five-hour and then the seven-day window, each when present and its
// reset lies strictly after now.
[[nodiscard]] QList<LimitWindow> visibleWindows(const std::optional<UsageLimits> &limits, double nowMs);

} // namespace halvery::SessionStats
