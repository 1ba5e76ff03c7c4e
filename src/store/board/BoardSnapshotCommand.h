#pragma once

// Stepping through the server's history of a session's board: show an earlier
// or later board, write the shown snapshot back, or return to the current one.
// The menu bar's snapshot items, the board's snapshot strip and Escape all go
// through here.

#include "wire/board/BoardView.h"

#include <QtCore/QString>

#include <array>
#include <optional>

namespace halvery {

class AppStore;

enum class BoardSnapshotCommand { earlier, later, apply, current };

namespace BoardSnapshotCommands {

inline constexpr std::array all { BoardSnapshotCommand::earlier, BoardSnapshotCommand::later,
    BoardSnapshotCommand::apply, BoardSnapshotCommand::current };

[[nodiscard]] QString rawValue(BoardSnapshotCommand command);
[[nodiscard]] std::optional<BoardSnapshotCommand> fromRawValue(const QString &raw);

// Whether the command applies to the board now. Pure.
[[nodiscard]] bool isEnabled(BoardSnapshotCommand command, const std::optional<BoardView> &board, bool isReadOnly);

// Sends the command's message for session `id` when it is enabled; true when it
// went out. Nothing changes locally: the next board from the server does.
bool perform(BoardSnapshotCommand command, AppStore &store, const QString &id);

} // namespace BoardSnapshotCommands

} // namespace halvery
