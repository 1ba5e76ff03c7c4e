#pragma once

// How much of the account's usage limits has been used, and when each resets.

#include "wire/coding/WireCoding.h"

namespace halvery {

struct UsageWindow
{
    double percent = 0;
    double resetsAt = 0;

    bool operator==(const UsageWindow &) const = default;

    // Shown only while its reset lies ahead.
    [[nodiscard]] bool isShown(double nowMs) const { return resetsAt > nowMs; }
    // The share used, clamped to 0...100 and rounded to a whole percent.
    [[nodiscard]] qint64 displayPercent() const;

    static auto wireFields();
};

struct UsageLimits
{
    std::optional<UsageWindow> fiveHour;
    std::optional<UsageWindow> sevenDay;
    double updatedAt = 0;

    bool operator==(const UsageLimits &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::UsageWindow)
HALVERY_WIRE_EXTERN(halvery::UsageLimits)
