#pragma once

// Plugs the session readings into the composer: the prompt-cache note, and
// for the options row the context ring, the cost and the cache clock.

namespace halvery {

struct ComposerSlots;

void registerSessionBarsSlots(ComposerSlots &slots);

} // namespace halvery
