#pragma once

// The lines of the rows of a block that show their own side-question
// threads: every row of its Markdown runs and open sections except pick
// titles. Threads anchored elsewhere in the block go to its end.

#include "store/board/BoardRows.h"

#include <QtCore/QSet>

namespace halvery {

[[nodiscard]] QList<BoardLineRange> blockPassageRows(const BoardBlock &block, const QSet<QString> &collapsedSections);

} // namespace halvery
