#pragma once

// How far a compact chrome's session bars are hidden while the person
// scrolls: scrolling towards the end hides them point for point, scrolling
// back shows them, the top zone always shows them, and the end of a scroll
// snaps them fully in or out. A value; a reading costs a few comparisons.

#include <optional>

namespace halvery {

struct BarsFollow
{
    struct Reading
    {
        double offset = 0; // from the content's top; clamped to 0 … maxOffset
        double maxOffset = 0; // a negative value counts as 0

        bool operator==(const Reading &) const = default;
    };

    // Near the top (at most this far scrolled) the bars are always shown.
    static constexpr double kTopZone = 4;

    double range = 0; // the most the bars can hide
    double hidden = 0; // kept within 0 … range
    std::optional<double> anchor; // the previous clamped offset
    double lastDirection = 0; // the last non-zero change since the last scroll end
    std::optional<double> lastMaxOffset;

    bool operator==(const BarsFollow &) const = default;

    // One scroll reading; `byPerson` is false for scrolls the app makes.
    void scrolled(const Reading &reading, bool byPerson);
    // The person's scroll ended: snap fully hidden or fully shown.
    void scrollEnded();
};

} // namespace halvery
