#pragma once

// The texts of the plan's usage limits: the ring popover's rows and the
// sidebar footer's hover help.

#include "wire/session/SessionInfo.h"
#include "wire/session/UsageLimits.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery::UsageLimitsFormat {

struct Row
{
    QString title;
    QString resetText;
    QString percentText;
    double percent = 0; // as reported, for the bar

    bool operator==(const Row &) const = default;
};

// The percent held to 0 … 100 and rounded half away from zero: 42.5 -> "43%".
[[nodiscard]] QString percentText(double percent);
// One row per visible window: "5-hour limit", "Weekly · all models".
[[nodiscard]] QList<Row> rows(const std::optional<UsageLimits> &limits, double nowMs);
// The popover's context row: "45k of 200k budget", the budget's percent.
[[nodiscard]] Row contextRow(const ContextUsage &context, qint64 budgetTokens);
// A footer row's hover help: "5-hour limit: 43% used, resets in 2 h".
[[nodiscard]] QString footerHelpText(const QString &label, const UsageWindow &window, double nowMs);
// The footer's short title of a window: "5-hour" or "Weekly".
[[nodiscard]] QString footerTitle(const QString &label);

} // namespace halvery::UsageLimitsFormat
