/*
 * Words usage limits and the context budget as popover rows and footer texts, leaving counts and
 * reset times to SessionStats. The window label "5h" is the key throughout: any other label is
 * worded as the weekly window.
 */
#include "store/session/UsageLimitsFormat.h"

#include "store/session/ContextBudget.h"
#include "store/session/SessionStats.h"

#include <algorithm>

namespace halvery::UsageLimitsFormat {

QString percentText(double percent)
{
    // Wraps the bare number in a temporary window so that the rounding rule stays in
    // displayPercent alone.
    return QString::number(UsageWindow { percent, 0 }.displayPercent()) + QLatin1Char('%');
}

QList<Row> rows(const std::optional<UsageLimits> &limits, double nowMs)
{
    QList<Row> rows;
    for (const SessionStats::LimitWindow &window : SessionStats::visibleWindows(limits, nowMs)) {
        // The label must match the one visibleWindows assigns, or the five-hour row would be
        // titled as the weekly one.
        rows.append(Row {
            window.label == QLatin1String("5h") ? QStringLiteral("5-hour limit") : QStringLiteral("Weekly · all models"),
            QStringLiteral("Resets ") + SessionStats::resetPhrase(window.window.resetsAt, nowMs),
            percentText(window.window.percent),
            window.window.percent,
        });
    }
    return rows;
}

Row contextRow(const ContextUsage &context, qint64 budgetTokens)
{
    // 45,000 used of 200,000 gives 0.225, so the bar gets 22.5. Above the budget only the bar is
    // capped at 100; the percent text receives the full fraction.
    const double fraction
        = budgetTokens < 1 ? 0.0 : double(std::max<qint64>(0, context.usedTokens)) / double(budgetTokens);
    return Row {
        QStringLiteral("Context"),
        SessionStats::tokenText(context.usedTokens) + QStringLiteral(" of ") + SessionStats::tokenText(budgetTokens)
            + QStringLiteral(" budget"),
        ContextBudget::percentText(fraction),
        std::min(100.0, fraction * 100.0),
    };
}

QString footerHelpText(const QString &label, const UsageWindow &window, double nowMs)
{
    return (label == QLatin1String("5h") ? QStringLiteral("5-hour limit") : QStringLiteral("Weekly limit"))
        + QStringLiteral(": ") + percentText(window.percent) + QStringLiteral(" used, resets ")
        + SessionStats::resetPhrase(window.resetsAt, nowMs);
}

QString footerTitle(const QString &label)
{
    return label == QLatin1String("5h") ? QStringLiteral("5-hour") : QStringLiteral("Weekly");
}

} // namespace halvery::UsageLimitsFormat
