#pragma once

// The rows the sidebar list paints, as values: one server header per server
// (only when the window knows several servers), then each server's folder
// headers, session rows, routine lines and rows, archived lines and paging
// rows. Rows are rebuilt from the stores, the window state and the fold set
// whenever one of them changes; each carries the id it is rendered under
// (the row id, prefixed with "<entry id>/" on every server but the first),
// which also names its keyboard stop and its cached layout.

#include "store/hub/ServerLight.h"
#include "store/sidebar/SidebarItem.h"
#include "store/sidebar/SidebarStop.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace halvery {

class AppStore;
class ServerConnection;
class ShellState;
class SidebarFoldStore;
struct SidebarGroup;
struct SidebarLayout;
struct SessionInfo;
struct SidebarDragItem;

struct SidebarListRow
{
    enum class Kind { serverHeader, folderHeader, session, routinesLine, routine, archivedLine, paging };

    Kind kind = Kind::session;
    QString id; // rendered row id (prefixed on later servers)
    QString entryID;
    bool isFirst = true;
    AppStore *store = nullptr;
    ServerConnection *connection = nullptr;
    SidebarItem item { SidebarItem::Header {} }; // points into `layout`
    SidebarCardSegment segment = SidebarCardSegment::none;
    std::shared_ptr<const SidebarLayout> layout;

    // Server headers.
    QString title;
    qint64 liveCount = 0;
    bool isCollapsed = false;
    ServerLight light = ServerLight::Offline;

    [[nodiscard]] const SessionInfo *session() const;
    // The folder group of a folder header (none for every other row).
    [[nodiscard]] const SidebarGroup *group() const;
    // The folder the row belongs to (none for a server header or a routine
    // paging row whose routine no folder holds).
    [[nodiscard]] std::optional<QString> folder() const;
    // What the row drags as; none when it cannot be dragged.
    [[nodiscard]] std::optional<SidebarDragItem> dragItem() const;
    // Whether the row is where the keyboard stop stands (both lines of a
    // paging row stand on it).
    [[nodiscard]] bool matches(const SidebarStop &stop) const;
    // The fold key the row's chevron toggles (already scoped), or none.
    [[nodiscard]] std::optional<QString> foldKey() const;
};

// One server's part of the list, kept for lookups by the view.
struct SidebarListSection
{
    QString entryID;
    bool isFirst = true;
    AppStore *store = nullptr;
    ServerConnection *connection = nullptr;
    std::shared_ptr<const SidebarLayout> layout;
    QSet<QString> collapsed; // unprefixed keys of this server
    bool isServerCollapsed = false;
};

struct SidebarListRows
{
    QList<SidebarListRow> rows;
    QList<SidebarListSection> sections;
    // Whether any server lists any session at all.
    bool anySessions = false;
    // Whether a server is still connecting.
    bool anyConnecting = false;

    // Builds the rows of every connection, in hub order, at `nowMs`.
    [[nodiscard]] static SidebarListRows build(const QList<ServerConnection *> &connections, const ShellState &shell,
        const SidebarFoldStore &folds, double nowMs);

    [[nodiscard]] const SidebarListSection *section(const QString &entryID) const;
    // Per server in order, per folder: its path, then the ids of its pinned,
    // live, finished, ended and archived sessions (unprefixed; no routines).
    // A change means sessions moved between folders or zones.
    [[nodiscard]] QStringList animatedLayoutIDs() const;
    [[nodiscard]] qsizetype indexOf(const QString &rowID) const;
    // The row a keyboard stop stands on, or -1.
    [[nodiscard]] qsizetype indexOf(const SidebarStop &stop) const;
    // The rendered id of a session: the id on the first server, else "<entry id>/<id>".
    [[nodiscard]] static QString scopedID(const QString &entryID, bool isFirst, const QString &id);
};

} // namespace halvery
