#pragma once

// The context ring's popover, 320 wide: the session's context against the
// budget, the plan's usage limits (or a note that they show later), and the
// tokens the session wrote to the prompt cache.

#include "wire/session/SessionInfo.h"
#include "wire/session/UsageLimits.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace halvery {

class UsageLimitsPopover final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    UsageLimitsPopover(const std::optional<UsageLimits> &limits, double nowMs,
        const std::optional<ContextUsage> &context, const std::optional<qint64> &cacheWriteTokens, qint64 budgetTokens,
        QWidget *parent = nullptr);
};

} // namespace halvery
