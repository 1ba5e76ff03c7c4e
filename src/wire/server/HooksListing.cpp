#include "wire/server/HooksListing.h"

#include <cmath>

namespace halvery {

QString captionSeparator()
{
    return QString::fromUtf16(kCaptionSeparator);
}

QString HooksListingHook::caption() const
{
    QStringList parts;
    const QString origin = pluginName.value_or(sourceLabel);
    if (!origin.isEmpty())
        parts << origin;
    if (disabled)
        parts << QStringLiteral("Disabled");
    return parts.join(captionSeparator());
}

std::optional<QString> HooksListingHook::timeoutText() const
{
    if (!timeout)
        return std::nullopt;
    const double seconds = std::trunc(*timeout);
    // beyond what a 64-bit count of seconds holds, the number is shown as it is
    if (std::isfinite(seconds) && std::abs(seconds) < 9.2e18)
        return QString::number(qint64(seconds)) + QStringLiteral(" s");
    return QString::number(seconds, 'g', 17) + QStringLiteral(" s");
}

std::optional<QString> HooksListing::banner() const
{
    if (policy.disabledByPolicy)
        return QStringLiteral("Hooks are turned off by your organization's policy");
    if (policy.allDisabled)
        return QStringLiteral("Hooks are turned off (disableAllHooks)");
    const auto withHint = [](QString text, const HooksListingMode &mode) {
        if (!mode.exitHint.isEmpty())
            text += QLatin1Char(' ') + mode.exitHint;
        return text;
    };
    if (safeMode)
        return withHint(QStringLiteral("Safe mode: hooks do not run."), *safeMode);
    if (bareMode)
        return withHint(QStringLiteral("Bare mode: only session and managed plugin hooks run."), *bareMode);
    return std::nullopt;
}

} // namespace halvery
