/*
 * Turns a used share into the whole percent to show and gives the JSON keys; either window may be
 * missing, the time of update may not.
 */
#include "wire/session/UsageLimits.h"

#include "wire/coding/WireRecordCodec.h"

#include <cmath>

namespace halvery {

qint64 UsageWindow::displayPercent() const
{
    if (!(percent > 0)) // also NaN
        return 0;
    // Capped before it is rounded: 250 gives 100, 99.5 rounds up to 100 and 0.4 down to 0.
    return qint64(std::lround(std::min(percent, 100.0)));
}

} // namespace halvery

// The JSON forms of the records of this header.

auto halvery::UsageWindow::wireFields()
{
    using namespace wire;
    using T = UsageWindow;
    return std::make_tuple(req("percent", &T::percent), req("resetsAt", &T::resetsAt));
}

auto halvery::UsageLimits::wireFields()
{
    using namespace wire;
    using T = UsageLimits;
    return std::make_tuple(
        opt("fiveHour", &T::fiveHour), opt("sevenDay", &T::sevenDay), req("updatedAt", &T::updatedAt));
}

HALVERY_WIRE_CODEC(halvery::UsageWindow)
HALVERY_WIRE_CODEC(halvery::UsageLimits)
