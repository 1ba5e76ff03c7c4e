/*
 * Turns each pair of geometry reports into a pin state and a scroll request. The fold revision is
 * noted first, then the branches run in a fixed order: container height, container width, content
 * height, and last a mere move of the visible area. isAwaitingBottom spans reports, from a
 * requested scroll until a report finds the end reached.
 */
#include "ui/chat/list/ChatScroll.h"

#include <algorithm>
#include <cmath>

namespace halvery {

ChatScroll::Scroll ChatScroll::geometryChanged(
    const Geometry &from, const Geometry &to, qint64 chatCount, qint64 foldRevision)
{
    const double dist = to.contentHeight - to.visibleMaxY;
    // A NaN distance counts as near, and so does an overshoot: contentHeight 1000 with visibleMaxY
    // 980 leaves 20 and is near, 970 leaves 30 and is not.
    const bool near = std::isnan(dist) || std::max(dist, 0.0) <= kNearEnd;
    const auto repin = [&] {
        if (isPinned == near)
            return;
        isPinned = near;
        countWhenUnpinned = near ? std::nullopt : std::optional<qint64>(chatCount);
    };
    const auto catchUp = [&] {
        if (dist >= 0 && dist > kSlack) {
            isAwaitingBottom = true;
            return Scroll::toBottom;
        }
        isAwaitingBottom = false;
        return Scroll::none;
    };

    // The first report has no earlier revision to differ from, so it is no fold change.
    const bool foldChanged = lastFoldRevision && *lastFoldRevision != foldRevision;
    lastFoldRevision = foldRevision;
    bool follows = false;
    if (foldChanged) {
        follows = followsEndThroughFoldAll;
        followsEndThroughFoldAll = false;
    }
    if (holdsRowThroughFoldAll && !isPinned)
        return Scroll::none;
    if (from.containerHeight != to.containerHeight) {
        if (!isPinned)
            return Scroll::none;
        isAwaitingBottom = true;
        return Scroll::toBottomLater;
    }
    if (from.containerWidth != to.containerWidth) {
        if (!isPinned)
            return Scroll::none;
        isAwaitingBottom = true;
        return Scroll::toBottom;
    }
    if (from.contentHeight != to.contentHeight) {
        if (foldChanged && follows) {
            if (isPinned)
                return catchUp();
            if (near) {
                isPinned = true;
                countWhenUnpinned.reset();
            }
            return Scroll::none;
        }
        if (foldChanged && holdsRowThroughFoldAll) {
            if (!near) {
                isPinned = false;
                countWhenUnpinned = chatCount;
            }
            return Scroll::none;
        }
        if (foldChanged) {
            repin();
            return Scroll::none;
        }
        if (isUserScrolling) {
            repin();
            return Scroll::none;
        }
        return isPinned ? catchUp() : Scroll::none;
    }
    // While a requested scroll is under way, an end that is still far off must not unpin the list.
    if (isAwaitingBottom) {
        if (dist < 0 || dist <= kSlack || std::isnan(dist))
            isAwaitingBottom = false;
        return Scroll::none;
    }
    if (isUserScrolling || dist > kNearEnd)
        repin();
    return Scroll::none;
}

} // namespace halvery
