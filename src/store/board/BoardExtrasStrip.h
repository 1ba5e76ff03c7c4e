#pragma once

// The rows of the board's extras strip: the tidy result and the top threads,
// each as one line that opens to its content.

#include "store/board/BoardActionCommand.h"
#include "wire/board/BoardExtras.h"

namespace halvery {

enum class BoardExtraSlot { tidy, threads };

struct BoardExtraStripRow
{
    BoardExtraSlot slot = BoardExtraSlot::tidy;
    QString title;
    QString detail;
    BoardActionCommand command = BoardActionCommand::tidy;

    bool operator==(const BoardExtraStripRow &) const = default;
};

namespace BoardExtrasStrip {

// At most two rows, tidy first, then the threads.
[[nodiscard]] QList<BoardExtraStripRow> rows(const std::optional<BoardExtras> &extras, const QList<BoardThread> &topThreads);
// One line for a tidy report ("Removed 2 sections, shortened 1 block").
[[nodiscard]] QString tidyGist(const QString &text);

} // namespace BoardExtrasStrip

} // namespace halvery
