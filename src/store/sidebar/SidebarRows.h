#pragma once

// A server's sidebar layout turned into rows: folds, archived and routine
// lines, paging of long lists (5 rows unless more were asked for), the
// session kept visible (the selection), visible session ids, and the cards
// that group an open routine with its runs.

#include "store/sidebar/SidebarItem.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

struct SidebarLayout;

namespace SidebarRows {

inline constexpr qint64 kPageSize = 5;

// Rows shown per paged list, by scope key ("archived:<cwd>", "routine:<id>").
using PagingCounts = QHash<QString, qint64>;

struct Page
{
    QList<const SessionInfo *> rows;
    qint64 remaining = 0;
    bool hasPaging = false;
};

[[nodiscard]] Page page(const QList<SessionInfo> &sessions, bool isOpen, bool isSearching,
    const std::optional<QString> &keeping, std::optional<qint64> shown);

// Rows of every folder. With `closedArchivedInHeader` a closed archived line
// is not a row (the header carries its button).
[[nodiscard]] QList<SidebarItem> folderItems(const SidebarLayout &layout, const QSet<QString> &collapsed,
    const std::optional<QString> &keeping, const PagingCounts &shown, bool closedArchivedInHeader);
// Rows of one folder's routines ("" for the routines after all folders).
[[nodiscard]] QList<SidebarItem> routineItems(const SidebarLayout &layout, const QString &folder,
    const QList<RoutineInfo> &routines, const QSet<QString> &collapsed, const std::optional<QString> &keeping,
    const PagingCounts &shown);
// Every row of the server: folders, then the routines after them.
[[nodiscard]] QList<SidebarItem> allItems(const SidebarLayout &layout, const QSet<QString> &collapsed,
    const std::optional<QString> &keeping, const PagingCounts &shown, bool closedArchivedInHeader);

// The session ids in sidebar order, each paged list at its first page.
[[nodiscard]] QStringList visibleSessionIDs(
    const SidebarLayout &layout, const QSet<QString> &collapsed, const std::optional<QString> &keeping);
[[nodiscard]] QSet<QString> closedArchivedFolders(const SidebarLayout &layout, const QSet<QString> &collapsed);
[[nodiscard]] QStringList archivedOpenKeys(const SidebarLayout &layout);

[[nodiscard]] QList<SidebarCardSegment> cardSegments(const QList<SidebarItem> &items);

// "Show Archived Sessions in <name>" or "Hide ...".
[[nodiscard]] QString archivedButtonTitle(const QString &folder, bool isArchivedOpen);

} // namespace SidebarRows

} // namespace halvery
