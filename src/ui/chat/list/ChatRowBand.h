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
    // From the start: the first points (above the view) a layout may leave estimated too;
    // what it places from there is held where it shows (see ChatRowCell::bandAnchor()).
    double skip = 0;

    friend bool operator==(const ChatRowBand &, const ChatRowBand &) = default;
};

} // namespace halvery
