#pragma once

// Joins the quick-open rows to the app: builds a window's input from the
// servers hub (the window's server first), moves the highlight, turns the
// chosen row into the window's pending target, and, once the palette has
// closed, performs that target: selects a session, opens the new-session
// sheet on a folder, opens the settings on a page, or runs an app command.
// GUI thread only.

#include "store/sidebar/QuickOpenModel.h"

#include <functional>

namespace halvery {

class AppStore;
class ServerConnection;
class ServerHub;
class ShellState;

namespace QuickOpenActions {

// Runs the app command of a shortcut name ("newSession", "archiveSession",
// ...) on the window and store.
using CommandRunner = std::function<void(const QString &name, AppStore *store, ShellState &window)>;

[[nodiscard]] QuickOpenInput input(const ServerHub &hub, const ShellState &window);
// The hub's connections with the preferred server's first.
[[nodiscard]] QList<ServerConnection *> orderedConnections(
    const ServerHub &hub, const std::optional<QString> &serverFirst);

// Moves the highlight by `step`, clamped to the rows (0 without rows).
void moveSelection(qint64 step, qint64 rowCount, ShellState &window);
// Keeps the highlighted row's target as pending and hides the palette;
// nothing when the highlight is outside the rows.
void chooseSelected(const QList<QuickOpenRow> &rows, ShellState &window);
// Clears and performs the window's pending target. Without a store the
// target is dropped unrun.
void runPending(ServerHub &hub, AppStore *store, ShellState &window, const CommandRunner &runCommand);

} // namespace QuickOpenActions

} // namespace halvery
