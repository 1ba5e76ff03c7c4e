#pragma once

// What the per-session menu entries do, and the menus built from them: the
// top bar's title menu and a sidebar row's context menu. Entries act on the
// session record the menu was built for; archive and unarchive continue in
// tasks that hold the store and the window weakly. GUI thread only.

#include "store/sidebar/SessionMenuEntry.h"
#include "ui/kit/ActionMenu.h"

#include <functional>

class QMenu;

namespace halvery {

class AppStore;
class ShellState;

namespace SessionMenuActions {

// Puts plain text on the clipboard; the kit's writer unless a test sets one.
using ClipboardWriter = std::function<void(const QString &)>;
void setClipboardWriter(ClipboardWriter writer);

// Runs the entry's effect for the session; callers check isEnabled first.
void perform(const SessionMenuEntry &entry, const SessionInfo &session, AppStore &store, ShellState &shell);

// The entry as a menu item: enabled by its rule on the store's read-only
// state (a compact entry also off while that compaction runs for the
// session), Board checkable and checked while the board is on; with
// `withShortcuts` the session-ref copy and Rename carry their shortcuts.
[[nodiscard]] ActionMenuEntry menuEntry(
    const SessionMenuEntry &entry, const SessionInfo &session, AppStore &store, ShellState &shell, bool withShortcuts);
[[nodiscard]] QList<ActionMenuEntry> menuEntries(const QList<SessionMenuEntry> &entries, const SessionInfo &session,
    AppStore &store, ShellState &shell, bool withShortcuts);

// The title menu of the session (copy items of the session screen).
[[nodiscard]] QList<ActionMenuEntry> titleMenu(const SessionInfo &session, AppStore &store, ShellState &shell);
// A sidebar row's context menu, into `menu`.
void fillRowMenu(QMenu &menu, const SessionInfo &session, AppStore &store, ShellState &shell);

} // namespace SessionMenuActions

} // namespace halvery
