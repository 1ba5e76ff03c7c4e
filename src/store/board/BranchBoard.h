#pragma once

// What a fork does with the board: start from the snapshot the chosen prompt
// holds, keep the current board, or keep it with a summary.

#include "wire/session/SessionInfo.h"

#include <optional>

namespace halvery {

enum class BranchBoard { snapshot, keep, keepAndSummarize };

// The board key of a fork message; the snapshot leaves it out.
[[nodiscard]] inline std::optional<SessionForkBoard> forkBoard(BranchBoard board)
{
    switch (board) {
    case BranchBoard::snapshot:
        return std::nullopt;
    case BranchBoard::keep:
        return SessionForkBoard::keep;
    case BranchBoard::keepAndSummarize:
        return SessionForkBoard::keepAndSummarize;
    }
    return std::nullopt;
}

} // namespace halvery
