#pragma once

// The searchable texts of a board, in display order: the status text, the rows the
// tl;dr shows, the todos, then each block's section titles, copy boxes and the find texts of its rows (paragraphs,
// items, pick titles, nested sections, the bodies of pickable options). Each text is
// keyed the way the board view that shows it asks for its matches, with the anchor the
// board list scrolls to and the sections to unfold first.

#include "store/find/FindTypes.h"

namespace halvery {

struct BoardView;

namespace FindBoardUnits {

// Appends the units of a board; a board with problems shows no content and adds none.
// `tldrExpanded` is the session's choice to show an open tl;dr in full.
void append(const BoardView &board, bool tldrExpanded, QList<FindUnit> &units);

} // namespace FindBoardUnits

} // namespace halvery
