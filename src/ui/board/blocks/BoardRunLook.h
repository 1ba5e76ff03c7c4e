#pragma once

// The looks of a board command run row that follow from its run alone.

#include "wire/board/CommandRunState.h"

#include <QtCore/QString>

namespace halvery::BoardRunLook {

enum class StatusInk { tertiary, green, red };

// Running: tertiary; exited cleanly (code 0 or none): green; anything else: red.
[[nodiscard]] StatusInk statusInk(const CommandRunState &run);

// The note over the output: "<n> earlier lines left out", "earlier output left
// out" for a cut output, or nothing.
[[nodiscard]] QString outputNote(qsizetype hiddenLines, bool truncated);

// Why a play click is refused on a read-only board.
[[nodiscard]] QString refusal(bool boardIsSnapshot);

inline constexpr qsizetype kShownLines = 5;

} // namespace halvery::BoardRunLook
