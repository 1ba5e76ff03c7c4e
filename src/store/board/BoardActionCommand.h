#pragma once

// The three board actions that work on a fork of the session and answer beside
// the board: tl;dr (summarize), btw (a side question) and tidy (clean the board
// up). The board's top row and the menu bar ask the phase, show the help and
// call perform.

#include "wire/board/BoardView.h"

#include <QtCore/QString>

#include <array>
#include <optional>

namespace halvery {

class AppStore;

enum class BoardActionCommand { tldr, btw, tidy };

enum class BoardActionPhase {
    unavailable, // cannot be run now
    ready, // can be started
    again, // a result is on the board; running asks again
    open, // btw only: the side-question input is open, pressing closes it
    running, // the fork is working on it
};

namespace BoardActionCommands {

inline constexpr std::array all { BoardActionCommand::tldr, BoardActionCommand::btw, BoardActionCommand::tidy };

[[nodiscard]] BoardActionPhase phase(
    BoardActionCommand command, const std::optional<BoardView> &board, bool isBtwOpen, bool isReadOnly);

// Hover help for a phase. `shortcutDisplay` is how the command's key reads on
// this desktop ("Ctrl+Meta+T"); where the help carries a key hint and the
// display is not empty, it is appended in parentheses.
[[nodiscard]] QString help(BoardActionCommand command, BoardActionPhase phase, const QString &shortcutDisplay);

// The board key pressed in a phase, if any.
[[nodiscard]] std::optional<QString> pressKey(BoardActionCommand command, BoardActionPhase phase);

// Runs the action on session `id`: presses its board key and, for btw, opens or
// closes the side-question input. False, and nothing done, while the action is
// unavailable or running.
// A refused press is logged as an ignored board click.
bool perform(BoardActionCommand command, AppStore &store, const QString &id);

// The word a refused press is logged with: "tldr", "btw" or "tidy".
[[nodiscard]] QString actionWord(BoardActionCommand command);

} // namespace BoardActionCommands

} // namespace halvery
