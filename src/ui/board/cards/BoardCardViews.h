#pragma once

// Registers the board's side cards with the board list's rows: the tl;dr
// strip, the tidy result, the top threads and the extras strip.

namespace halvery::BoardCardViews {

void install();

} // namespace halvery::BoardCardViews
