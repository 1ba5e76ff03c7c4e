/*
 * Builds the typography and width parts of a cached row height's key.
 */
#include "ui/chat/list/ChatRowHeightKey.h"

#include "ui/theme/AppTypography.h"

#include <cmath>

namespace halvery {

QString ChatRowHeightKey::typographyKeyOf(const AppTypography &typography)
{
    return typography.family + QLatin1Char('|') + QString::number(typography.baseSize) + QLatin1Char('|')
        + QString::number(typography.dynamicScale) + QLatin1Char('|') + typography.codeFamily;
}

qint64 ChatRowHeightKey::keyWidth(double width)
{
    // Converting NaN or infinity to an integer is undefined, hence the early zero; 412.9 becomes
    // 412.
    if (!std::isfinite(width))
        return 0;
    return qint64(std::trunc(width));
}

} // namespace halvery
