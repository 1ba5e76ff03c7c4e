#pragma once

#include "wire/coding/WireCoding.h"

namespace halvery {

// What the agent spent on a turn, a model call or a subagent run, in US dollars.
struct TurnCost
{
    double totalUsd = 0;
    double contextUsd = 0;
    double cacheWriteUsd = 0;
    double outputUsd = 0;
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;
    std::optional<qint64> cacheReadTokens;
    std::optional<qint64> cacheWriteTokens;

    bool operator==(const TurnCost &) const = default;

    // Totals the costs in list order; nothing for an empty list. The result
    // always carries all four token counts (0 where no element had one).
    [[nodiscard]] static std::optional<TurnCost> sum(const QList<TurnCost> &costs);

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::TurnCost)
