#pragma once

// A sidebar folder's context menu: start a session or a routine in the
// folder, open it on the server's machine in Finder, Terminal, Zed or VS
// Code, copy its path, or remove it from the sidebar. Every entry that acts
// on the server is disabled while the store is read-only; Copy Path never
// is. The tasks the entries start hold the store and the window weakly.

#include "store/sidebar/FolderEditor.h"
#include "ui/kit/ActionMenu.h"

#include <functional>

class QMenu;

namespace halvery {

class AppStore;
class ShellState;

namespace FolderMenuItems {

using ClipboardWriter = std::function<void(const QString &)>;

// The menu's entries for the folder; `onNewSession` is the owner's
// new-session action (the window's new-session server is set after it).
[[nodiscard]] QList<ActionMenuEntry> entries(const QString &cwd, bool canRemoveFromSidebar,
    std::function<void()> onNewSession, AppStore &store, ShellState &shell, ClipboardWriter copy = {});
void fill(QMenu &menu, const QString &cwd, bool canRemoveFromSidebar, std::function<void()> onNewSession,
    AppStore &store, ShellState &shell);

// The open entry of one editor (also used by the routine menus).
[[nodiscard]] ActionMenuEntry editorEntry(const QString &cwd, FolderEditor editor, AppStore &store);

} // namespace FolderMenuItems

} // namespace halvery
