/*
 * Reads the stored budget, holds it to its range, and turns a context's token counts into a share
 * and into display text. The stored value is clamped on each read, so whatever was written,
 * budgetTokens returns a number usedShare can divide by.
 */
#include "store/session/ContextBudget.h"

#include "store/prefs/Preferences.h"
#include "store/session/SessionStats.h"

#include <algorithm>
#include <cmath>

namespace halvery::ContextBudget {

qint64 clamped(qint64 budget)
{
    return std::clamp(budget, kMinimumBudget, kMaximumBudget);
}

qint64 budgetTokens(const Preferences &defaults)
{
    return clamped(defaults.intValue(kBudgetKey).value_or(kDefaultBudget));
}

double usedShare(const std::optional<ContextUsage> &context, qint64 budget)
{
    if (!context || budget < 1)
        return 0;
    // The share is not capped at 1: 300,000 tokens of a 150,000 budget give 2.0.
    return double(std::max<qint64>(0, context->usedTokens)) / double(budget);
}

QString helpText(const ContextUsage &context, qint64 budgetTokens)
{
    QString text = SessionStats::tokenText(context.usedTokens) + QStringLiteral(" of ")
        + SessionStats::tokenText(budgetTokens) + QStringLiteral(" budget");
    if (context.windowTokens >= 1) {
        // The cast drops the fraction, so 22.9 shows as 22%, whereas percentText rounds.
        const qint64 percent = std::isfinite(context.percent) ? qint64(std::max(0.0, context.percent)) : 0;
        text += QStringLiteral(", ") + QString::number(percent) + QStringLiteral("% of the ")
            + SessionStats::tokenText(context.windowTokens) + QStringLiteral(" window");
    }
    return text;
}

QString percentText(double fraction)
{
    if (!std::isfinite(fraction))
        return QStringLiteral("0%");
    return QString::number(std::llround(std::max(0.0, fraction) * 100.0)) + QLatin1Char('%');
}

} // namespace halvery::ContextBudget
