#pragma once

// The sidebar's keyboard: the stops of every listed server in screen order
// and what the arrow keys, Option-Left/Right, Return, Home and End do on
// them. Keys move the window's focused stop, select sessions (a session is
// never a focused stop: selecting it makes it the current position), and
// open or close server sections, folders, archived and routines lines by
// rewriting the shared fold state. A press works out every server's stops
// again only when that server's sessions, routines, order, query, folds or
// paging changed since the last press (or time moved an archived folder out
// of the list). Main thread only.

#include "store/session/SessionKeyHash.h"
#include "store/shell/ShellTypes.h"
#include "store/sidebar/SidebarItem.h"
#include "store/sidebar/SidebarStop.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <optional>

namespace halvery {

class AppStore;
class ServerConnection;
class ShellState;
class SidebarFoldStore;
class SidebarPaging;

enum class SidebarKey { up, down, left, right, optionLeft, optionRight, returnKey, home, end };

namespace SidebarKeys {

// One listed server: its entry id and its store, in sidebar order.
struct Server
{
    QString id;
    AppStore *store = nullptr;
};
[[nodiscard]] QList<Server> servers(const QList<ServerConnection *> &connections);

// The stops of one server's rows. A closed archived line drawn inside its
// folder header follows that header's stop.
[[nodiscard]] QList<SidebarStop> stops(
    const QList<SidebarItem> &items, const QString &server, const QSet<QString> &closedArchivedFolders);

// The stop `offset` places from `current`, clamped at both ends; the first
// stop without a current one or with one not listed; none for no stops.
[[nodiscard]] std::optional<SidebarStop> neighbour(
    const std::optional<SidebarStop> &current, const QList<SidebarStop> &stops, qsizetype offset);

// The folder a stop belongs to; sessions and routine lines are looked up in
// the given maps. None for a server header or a missing entry.
[[nodiscard]] std::optional<SidebarFolderKey> folder(const SidebarStop &stop,
    const QHash<SessionKey, QString> &sessionFolders, const QHash<QString, QString> &routineFolders);

// Every server's stops in screen order. `collapsed` is the decoded fold
// state, `nowMs` the current time (ms since 1970).
[[nodiscard]] QList<SidebarStop> sidebarStops(const QList<Server> &servers, const QString &query,
    const QSet<QString> &collapsed, const SidebarPaging &paging, double nowMs);

// Handles one key press on the sidebar of `window`; false lets the key pass on.
bool pressSidebarKey(SidebarKey key, const QList<Server> &servers, const QString &query, SidebarFoldStore &folds,
    SidebarPaging &paging, ShellState &window, bool animationsEnabled, double nowMs);

} // namespace SidebarKeys

} // namespace halvery
