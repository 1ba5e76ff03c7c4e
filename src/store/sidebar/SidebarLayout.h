#pragma once

// The sidebar of one server as a value: folders in display order, each with
// its sessions split into zones (pinned, live, finished, ended, archived) and
// its routines with their runs. Rebuilt whenever its inputs change; holds no
// state and does no I/O.

#include "wire/server/RoutineInfo.h"
#include "wire/session/SessionInfo.h"
#include "wire/session/SidebarOrder.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace halvery {

struct SidebarDragItem;

struct SidebarGroup
{
    QString cwd;
    QList<SessionInfo> pinned; // live, finished or ended, in pin order
    QList<SessionInfo> sessions; // live, not pinned
    QList<SessionInfo> finished; // not pinned
    QList<SessionInfo> ended; // not pinned
    QList<SessionInfo> archived;
    QList<RoutineInfo> routines; // without an error
    QHash<QString, QList<SessionInfo>> routineSessions; // routine id -> runs, newest first

    bool operator==(const SidebarGroup &) const = default;

    // Live pinned sessions plus live unpinned ones; none when 0.
    [[nodiscard]] std::optional<qint64> count() const;
    // Whether a live pinned session or a live session has its id in `ids`.
    [[nodiscard]] bool holdsSession(const QSet<QString> &ids) const;
    // Every pin ended, and no live, finished or routine entry.
    [[nodiscard]] bool canRemoveFromSidebar() const;
    // The live pinned sessions, in pin order.
    [[nodiscard]] QList<const SessionInfo *> livePinned() const;
};

struct SidebarLayout
{
    QList<SidebarGroup> groups;
    QList<RoutineInfo> endRoutines; // routines with an error, after all folders
    QHash<QString, QList<SessionInfo>> routineSessionsByID;
    bool isSearching = false;
    SidebarOrder order;

    static constexpr double kArchivedFolderWindowMs = 604'800'000; // seven days

    SidebarLayout() = default;
    // `nowMs` is milliseconds since 1970, as the wire records carry times.
    SidebarLayout(const QList<SessionInfo> &sessions, const QString &query, const SidebarOrder &order,
        const QList<RoutineInfo> &routines, double nowMs);

    bool operator==(const SidebarLayout &) const = default;

    // Non-archived, non-routine sessions grouped into folders, arranged by the
    // manual order; `archived`, `routines` and `routineSessions` stay empty.
    [[nodiscard]] static QList<SidebarGroup> groupsOf(const QList<SessionInfo> &sessions, const SidebarOrder &order);
    // Sessions whose title, or else folder name, matches; all for an empty query.
    [[nodiscard]] static QList<SessionInfo> filter(const QList<SessionInfo> &sessions, const QString &query);
    [[nodiscard]] static QList<RoutineInfo> filter(const QList<RoutineInfo> &routines, const QString &query);
    [[nodiscard]] static QList<RoutineInfo> sortedByName(QList<RoutineInfo> routines);
    [[nodiscard]] static QList<SessionInfo> newestArchivedFirst(QList<SessionInfo> sessions);
    [[nodiscard]] static QHash<QString, QList<SessionInfo>> routineSessions(
        const QList<RoutineInfo> &routines, const QHash<QString, QList<SessionInfo>> &runsByID);
    // The last path component; the whole path when that is empty.
    [[nodiscard]] static QString folderName(const QString &path);
    // The folder name as shown: each character that would make it read
    // otherwise (a direction override, a zero-width space) as a mark, so no
    // folder looks like another.
    [[nodiscard]] static QString shownFolderName(const QString &path);
    // The session a closed routine line or row points at: the first one that
    // needs permission, else the first that needs the user, else none.
    [[nodiscard]] static std::optional<SessionInfo> attention(const QList<SessionInfo> &sessions);
    // The same over pointers, for callers that hold sessions elsewhere.
    [[nodiscard]] static const SessionInfo *attentionOf(const QList<const SessionInfo *> &sessions);

    // Folders with at least one live (pinned or not) session, in layout order.
    [[nodiscard]] QStringList liveFolderIDs() const;
    // Folders with any pinned, live, finished, ended or archived session.
    [[nodiscard]] QStringList listedFolderIDs() const;
    // Folder -> ids of its live pinned sessions then its live ones.
    [[nodiscard]] QHash<QString, QStringList> liveSessionIDsByFolder() const;
    [[nodiscard]] const SidebarGroup *group(const QString &cwd) const;

    // Reordering by hand. The ids an item may move among (empty: it cannot).
    [[nodiscard]] QStringList siblingIDs(const SidebarDragItem &item) const;
    // The whole new order after dropping `dragged` onto `target`; none when the
    // move is not allowed (searching, different kinds or folders, fixed rows).
    [[nodiscard]] std::optional<SidebarOrder> reordered(
        const SidebarDragItem &dragged, const SidebarDragItem &target) const;
    // The global pin list with this folder's pins `pinIDs` put in `newOrder`,
    // keeping the places other folders' pins hold.
    [[nodiscard]] static QStringList rewritingPinnedOrder(
        const QStringList &pinIDs, const QStringList &newOrder, const QStringList &pinned);
};

} // namespace halvery
