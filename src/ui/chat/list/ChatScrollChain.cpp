/*
 * Routes wheel events between an inner box and the chat: boxCanMove() tests for room, and route()
 * keeps a latch that a began phase clears.
 */
#include "ui/chat/list/ChatScrollChain.h"

namespace halvery {

bool ChatScrollChain::boxCanMove(double dy, double offset, double maxOffset)
{
    // Half a point of tolerance: a box resting at offset 0.3 already counts as being at its top.
    if (dy > 0)
        return offset > 0.5;
    if (dy < 0)
        return offset < maxOffset - 0.5;
    return true;
}

ChatScrollChain::Route ChatScrollChain::route(Phase phase, double dy, bool boxCanMove)
{
    if (phase == Phase::plain)
        return boxCanMove ? Route::box : Route::chat;
    if (phase == Phase::began)
        latch.reset();
    if ((phase == Phase::ended || phase == Phase::momentumEnded) && dy == 0)
        return Route::box;
    if (dy == 0)
        return latch == Latch::chat ? Route::consume : Route::box;
    if (!latch) {
        latch = boxCanMove ? Latch::box : Latch::chat;
        return boxCanMove ? Route::box : Route::chat;
    }
    if (*latch == Latch::box) {
        if (boxCanMove)
            return Route::box;
        latch = Latch::chat;
    }
    return Route::chat;
}

} // namespace halvery
