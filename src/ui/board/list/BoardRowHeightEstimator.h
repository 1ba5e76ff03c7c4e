#pragma once

// A cheap estimate of a board row's height from its entry's text, for rows
// never laid out: line height 1.35 × body, characters per line from the width
// at 0.55 × body per character. One pass over the text, no font metrics.

#include "store/board/BoardListEntry.h"

namespace halvery {

struct BoardRowHeightEstimator
{
    BoardRowHeightEstimator() = delete;

    // `bodySize` must be positive and finite.
    [[nodiscard]] static double estimate(const BoardListEntry &entry, double width, double bodySize);
    // The text a block's estimate counts: one text per segment, joined by "\n".
    [[nodiscard]] static QString blockText(const BoardBlock &block);
    [[nodiscard]] static QString runsText(const QList<ListRun> &runs);
};

} // namespace halvery
