/*
 * Clamps the follow readings into one offset and notifies only on a real change.
 */
#include "store/shell/window/SessionBarsState.h"

#include <algorithm>

namespace halvery {

void SessionBarsState::setIsReading(bool reading)
{
    if (m_isReading == reading)
        return;
    m_isReading = reading;
    m_lastChangeAnimates = false;
    Q_EMIT changed();
}

void SessionBarsState::publish(bool animated)
{
    // With hidden 60 and range 44 the offset is -44; a negative hidden gives 0.
    const double target = -std::min(std::max(follow.hidden, 0.0), std::max(follow.range, 0.0));
    if (m_pinnedOffset == target)
        return;
    m_pinnedOffset = target;
    m_lastChangeAnimates = animated && animationsEnabled;
    Q_EMIT changed();
}

} // namespace halvery
