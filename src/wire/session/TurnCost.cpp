/*
 * Adds up a list of costs into one and gives the JSON keys of a cost, of which the four dollar
 * amounts are required and the four token counts may be missing.
 */
#include "wire/session/TurnCost.h"

#include "wire/coding/WireRecordCodec.h"

namespace halvery {

std::optional<TurnCost> TurnCost::sum(const QList<TurnCost> &costs)
{
    if (costs.isEmpty())
        return std::nullopt;
    TurnCost total;
    // The counts need a value before the loop, since adding through `*` to an empty optional is
    // undefined. Costs with 10 input tokens and with none total 10: a missing count adds 0.
    total.inputTokens = 0;
    total.outputTokens = 0;
    total.cacheReadTokens = 0;
    total.cacheWriteTokens = 0;
    for (const TurnCost &c : costs) {
        total.totalUsd += c.totalUsd;
        total.contextUsd += c.contextUsd;
        total.cacheWriteUsd += c.cacheWriteUsd;
        total.outputUsd += c.outputUsd;
        *total.inputTokens += c.inputTokens.value_or(0);
        *total.outputTokens += c.outputTokens.value_or(0);
        *total.cacheReadTokens += c.cacheReadTokens.value_or(0);
        *total.cacheWriteTokens += c.cacheWriteTokens.value_or(0);
    }
    return total;
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::TurnCost::wireFields()
{
    using namespace wire;
    using T = TurnCost;
    return std::make_tuple(req("totalUsd", &T::totalUsd), req("contextUsd", &T::contextUsd),
        req("cacheWriteUsd", &T::cacheWriteUsd), req("outputUsd", &T::outputUsd),
        opt("inputTokens", &T::inputTokens), opt("outputTokens", &T::outputTokens),
        opt("cacheReadTokens", &T::cacheReadTokens), opt("cacheWriteTokens", &T::cacheWriteTokens));
}

HALVERY_WIRE_CODEC(halvery::TurnCost)
