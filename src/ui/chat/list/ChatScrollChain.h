#pragma once

// Who owns the wheel gesture in progress over an inner scrollable box of a
// chat row: the box, until it reaches its end in the gesture's direction,
// then the chat, which keeps it until the next gesture begins.

#include <optional>

namespace halvery {

struct ChatScrollChain
{
    enum class Latch { box, chat };
    enum class Phase { plain, began, changed, ended, momentum, momentumEnded };
    // Where one wheel event goes.
    enum class Route {
        box, // pass the event on to the box
        chat, // scroll the chat
        consume, // swallow it
    };

    std::optional<Latch> latch;

    bool operator==(const ChatScrollChain &) const = default;

    // Whether a box at `offset` (largest `maxOffset`) can move for a delta
    // `dy` (positive towards the top).
    [[nodiscard]] static bool boxCanMove(double dy, double offset, double maxOffset);
    // Routes one event and updates the latch.
    [[nodiscard]] Route route(Phase phase, double dy, bool boxCanMove);
};

} // namespace halvery
