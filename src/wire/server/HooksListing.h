#pragma once

// The hooks that apply to one session, grouped by agent event.

#include "wire/coding/WireCoding.h"

namespace halvery {

// One configured hook.
struct HooksListingHook
{
    QString matcher;
    QString source;
    QString sourceLabel;
    std::optional<QString> pluginName;
    QString type;
    QString displayText;
    QString commandText;
    QString contentLabel;
    std::optional<QString> condition;
    std::optional<double> timeout;
    std::optional<QString> statusMessage;
    bool disabled = false;

    bool operator==(const HooksListingHook &) const = default;

    // The row caption: the plug-in name (else the source label) and
    // "Disabled", joined by " · ", empty parts left out.
    [[nodiscard]] QString caption() const;
    // The time limit as whole seconds followed by " s", when there is one.
    [[nodiscard]] std::optional<QString> timeoutText() const;

    static auto wireFields()
    {
        using namespace wire;
        using T = HooksListingHook;
        return std::make_tuple(req("matcher", &T::matcher), req("source", &T::source),
            req("sourceLabel", &T::sourceLabel), opt("pluginName", &T::pluginName), req("type", &T::type),
            req("displayText", &T::displayText), req("commandText", &T::commandText),
            req("contentLabel", &T::contentLabel), opt("condition", &T::condition), opt("timeout", &T::timeout),
            opt("statusMessage", &T::statusMessage), req("disabled", &T::disabled));
    }
};

// One agent event and its hooks.
struct HooksListingEvent
{
    QString name;
    QString summary;
    QList<HooksListingHook> hooks;

    bool operator==(const HooksListingEvent &) const = default;

    static auto wireFields()
    {
        using namespace wire;
        using T = HooksListingEvent;
        return std::make_tuple(req("name", &T::name), req("summary", &T::summary), req("hooks", &T::hooks));
    }
};

// The policy flags that switch hooks off or restrict them.
struct HooksListingPolicy
{
    bool disabledByPolicy = false;
    bool managedOnly = false;
    bool pluginOnly = false;
    bool allDisabled = false;
    bool policyUnreadable = false;

    bool operator==(const HooksListingPolicy &) const = default;

    static auto wireFields()
    {
        using namespace wire;
        using T = HooksListingPolicy;
        return std::make_tuple(req("disabledByPolicy", &T::disabledByPolicy), req("managedOnly", &T::managedOnly),
            req("pluginOnly", &T::pluginOnly), req("allDisabled", &T::allDisabled),
            req("policyUnreadable", &T::policyUnreadable));
    }
};

// Safe or bare mode, with how to leave it.
struct HooksListingMode
{
    QString exitHint;

    bool operator==(const HooksListingMode &) const = default;

    static auto wireFields() { return std::make_tuple(wire::req("exitHint", &HooksListingMode::exitHint)); }
};

struct HooksListing
{
    QList<HooksListingEvent> events;
    HooksListingPolicy policy;
    std::optional<HooksListingMode> safeMode;
    std::optional<HooksListingMode> bareMode;

    bool operator==(const HooksListing &) const = default;

    // The banner of the hooks sheet, when one applies.
    [[nodiscard]] std::optional<QString> banner() const;

    static auto wireFields()
    {
        using namespace wire;
        using T = HooksListing;
        return std::make_tuple(req("events", &T::events), req("policy", &T::policy), opt("safeMode", &T::safeMode),
            opt("bareMode", &T::bareMode));
    }
};

// The separator of caption parts: a space, a middle dot and a space.
inline constexpr char16_t kCaptionSeparator[] = u" \u00B7 ";
[[nodiscard]] QString captionSeparator();

} // namespace halvery
