/*
 * Adds the person's scroll changes to a hidden distance, and moves that distance to one end when
 * the scroll stops.
 */
#include "store/shell/window/BarsFollow.h"

#include <algorithm>

namespace halvery {

void BarsFollow::scrolled(const Reading &reading, bool byPerson)
{
    const std::optional<double> previousMax = lastMaxOffset;
    lastMaxOffset = reading.maxOffset;
    const double clamped = std::min(std::max(reading.offset, 0.0), std::max(reading.maxOffset, 0.0));
    if (clamped <= kTopZone) {
        hidden = 0;
        anchor = clamped;
        lastDirection = 0;
        return;
    }
    // When maxOffset changed, the offset may have moved with the layout, so the reading only
    // resets the anchor.
    const bool sameContent = !previousMax || *previousMax == reading.maxOffset;
    if (sameContent && byPerson && anchor) {
        const double change = clamped - *anchor;
        anchor = clamped;
        if (change == 0)
            return;
        lastDirection = change;
        // With a range of 50 and 40 hidden, a change of 30 gives 50 and a change of -60 gives 0.
        hidden = std::min(std::max(range, 0.0), std::max(hidden + change, 0.0));
        return;
    }
    anchor = clamped;
}

void BarsFollow::scrollEnded()
{
    const double most = std::max(range, 0.0);
    if (lastDirection > 0)
        hidden = most;
    else if (lastDirection < 0)
        hidden = 0;
    else
        hidden = range > 0 && 2 * hidden >= range ? range : 0;
    lastDirection = 0;
}

} // namespace halvery
