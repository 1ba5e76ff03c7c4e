#pragma once

// Registers the board's block and todo element views with the board list's rows.

namespace halvery::BoardBlockViews {

void install();

} // namespace halvery::BoardBlockViews
