#pragma once

// What the menu commands do to the sidebar of a window: move the selected
// session one place up or down among its siblings in the manual order, and
// open or close every archived line of the window's server at once.
// Refusals are silent (none or false). GUI thread only.

#include "wire/session/SidebarOrder.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

class AppStore;
class ShellState;
class SidebarFoldStore;
struct SidebarLayout;

namespace SidebarCommands {

// The whole order after moving the selected session by `offset` (-1 up,
// +1 down) among its siblings; none for a read-only store, no selection, an
// ended or archived session, a title search, or a move past either end.
[[nodiscard]] std::optional<SidebarOrder> sessionMoveOrder(
    int offset, const AppStore &store, const ShellState &window, double nowMs);
// Applies that order (stored and sent) and scrolls the list to the row.
bool moveSelectedSession(int offset, AppStore &store, ShellState &window, double nowMs);

// The server's layout as the window's sidebar shows it (its title query).
[[nodiscard]] SidebarLayout archivedLayout(const AppStore &store, const ShellState *window, double nowMs);
// The open-keys of the layout's archived lines as the fold state holds them
// for that server (a later server's keys carry its prefix).
[[nodiscard]] QStringList archivedKeys(const SidebarLayout &layout, const QString &entryID, bool isFirst);
// Every folder with archived sessions has its archived line open.
[[nodiscard]] bool isArchivedSectionOpen(const QStringList &archivedKeys, const QSet<QString> &collapsed);
// Opens every archived line, or closes them all when all are open.
void toggleArchivedSections(const QStringList &archivedKeys, SidebarFoldStore &folds, bool animated);

} // namespace SidebarCommands

} // namespace halvery
