/*
 * Builds the display texts for a listing of hooks and maps its records to and from JSON. The texts
 * are computed on each call from the decoded fields, and nothing is cached. A listing nests
 * events, which nest hooks, while its policy and optional modes decide the banner.
 */
#include "wire/server/HooksListing.h"

#include "wire/coding/WireRecordCodec.h"

#include <cmath>

namespace halvery {

QString captionSeparator()
{
    // No length is passed, so the constant must end with a null character.
    return QString::fromUtf16(kCaptionSeparator);
}

QString HooksListingHook::caption() const
{
    QStringList parts;
    // A plugin name that is present but empty does not fall back to the source label; the origin
    // is then left out. A disabled hook without an origin reads just "Disabled", with no
    // separator.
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
    // Fractions are cut, not rounded: 1.9 gives "1 s". The limit lies just below the largest
    // qint64, because converting a double beyond that range is undefined. Larger and non-finite
    // values use the last line, where 1e19 gives "1e+19 s".
    const double seconds = std::trunc(*timeout);
    // beyond what a 64-bit count of seconds holds, the number is shown as it is
    if (std::isfinite(seconds) && std::abs(seconds) < 9.2e18)
        return QString::number(qint64(seconds)) + QStringLiteral(" s");
    return QString::number(seconds, 'g', 17) + QStringLiteral(" s");
}

std::optional<QString> HooksListing::banner() const
{
    // The order sets the priority, as just one banner is returned: a policy switch-off hides the
    // user setting, and both hide the modes. The other policy flags do not affect the banner.
    if (policy.disabledByPolicy)
        return QStringLiteral("Hooks are turned off by your organization's policy");
    if (policy.allDisabled)
        return QStringLiteral("Hooks are turned off (disableAllHooks)");
    // An empty hint adds nothing, so the text does not end in a stray space.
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

// The JSON forms of the records of this header.

auto halvery::HooksListingHook::wireFields()
{
    using namespace wire;
    using T = HooksListingHook;
    // `timeout` is optional and timeoutText relies on that: an absent value gives no text, while 0
    // gives "0 s".
    return std::make_tuple(req("matcher", &T::matcher), req("source", &T::source),
        req("sourceLabel", &T::sourceLabel), opt("pluginName", &T::pluginName), req("type", &T::type),
        req("displayText", &T::displayText), req("commandText", &T::commandText),
        req("contentLabel", &T::contentLabel), opt("condition", &T::condition), opt("timeout", &T::timeout),
        opt("statusMessage", &T::statusMessage), req("disabled", &T::disabled));
}

auto halvery::HooksListingEvent::wireFields()
{
    using namespace wire;
    using T = HooksListingEvent;
    return std::make_tuple(req("name", &T::name), req("summary", &T::summary), req("hooks", &T::hooks));
}

auto halvery::HooksListingPolicy::wireFields()
{
    using namespace wire;
    using T = HooksListingPolicy;
    return std::make_tuple(req("disabledByPolicy", &T::disabledByPolicy), req("managedOnly", &T::managedOnly),
        req("pluginOnly", &T::pluginOnly), req("allDisabled", &T::allDisabled),
        req("policyUnreadable", &T::policyUnreadable));
}

auto halvery::HooksListingMode::wireFields()
{
    return std::make_tuple(wire::req("exitHint", &HooksListingMode::exitHint));
}

auto halvery::HooksListing::wireFields()
{
    using namespace wire;
    using T = HooksListing;
    return std::make_tuple(req("events", &T::events), req("policy", &T::policy), opt("safeMode", &T::safeMode),
        opt("bareMode", &T::bareMode));
}

HALVERY_WIRE_CODEC(halvery::HooksListingHook)
HALVERY_WIRE_CODEC(halvery::HooksListingEvent)
HALVERY_WIRE_CODEC(halvery::HooksListingPolicy)
HALVERY_WIRE_CODEC(halvery::HooksListingMode)
HALVERY_WIRE_CODEC(halvery::HooksListing)
