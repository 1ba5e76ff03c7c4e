#pragma once

// A routine's menu (the sidebar row's context menu): Run Now, Edit in a
// Session and, where the server opens folders, its folder in Finder,
// Terminal, Zed or VS Code. Run Now shows the routine in the window first,
// then asks the store; the tasks hold the store and the window weakly.

#include "ui/kit/ActionMenu.h"
#include "wire/server/RoutineInfo.h"

class QMenu;

namespace halvery {

class AppStore;
class ShellState;

namespace RoutineMenuItems {

[[nodiscard]] QList<ActionMenuEntry> entries(const RoutineInfo &routine, AppStore &store, ShellState &shell);
// Items named "routine.menu.<index>".
void fill(QMenu &menu, const RoutineInfo &routine, AppStore &store, ShellState &shell);
// What Run Now does: shows the routine in `shell`, then runs it through the store.
void runNow(const QString &routineID, AppStore &store, ShellState &shell);

} // namespace RoutineMenuItems

} // namespace halvery
