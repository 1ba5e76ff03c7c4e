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

    static auto wireFields();
};

// One agent event and its hooks.
struct HooksListingEvent
{
    QString name;
    QString summary;
    QList<HooksListingHook> hooks;

    bool operator==(const HooksListingEvent &) const = default;

    static auto wireFields();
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

    static auto wireFields();
};

// Safe or bare mode, with how to leave it.
struct HooksListingMode
{
    QString exitHint;

    bool operator==(const HooksListingMode &) const = default;

    static auto wireFields();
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

    static auto wireFields();
};

// The separator of caption parts: a space, a middle dot and a space.
inline constexpr char16_t kCaptionSeparator[] = u" \u00B7 ";
[[nodiscard]] QString captionSeparator();

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::HooksListingHook)
HALVERY_WIRE_EXTERN(halvery::HooksListingEvent)
HALVERY_WIRE_EXTERN(halvery::HooksListingPolicy)
HALVERY_WIRE_EXTERN(halvery::HooksListingMode)
HALVERY_WIRE_EXTERN(halvery::HooksListing)
