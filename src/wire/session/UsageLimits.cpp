#include "wire/session/UsageLimits.h"

#include <cmath>

namespace halvery {

qint64 UsageWindow::displayPercent() const
{
    if (!(percent > 0)) // also NaN
        return 0;
    return qint64(std::lround(std::min(percent, 100.0)));
}

} // namespace halvery
