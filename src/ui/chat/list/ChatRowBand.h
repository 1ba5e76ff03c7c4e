#pragma once

// The part of a tall row a layout must place exactly: its first or its last `points`
// (what a frame shows of a row that reaches past the view); the rest may be estimated
// and laid out later.

namespace halvery {

struct ChatRowBand
{
    double points = 0;
    // From the row's end (what shows of a row reaching above the view) or its start.
    bool fromEnd = true;

    friend bool operator==(const ChatRowBand &, const ChatRowBand &) = default;
};

} // namespace halvery
