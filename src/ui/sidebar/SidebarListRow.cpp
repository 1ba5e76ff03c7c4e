/*
 * Flattens the servers, their folders, sessions, routines and fold lines into the one list of rows
 * that the sidebar shows. build() makes a layout per connection, adds a section for it and then,
 * unless that server is collapsed, a row for each item. Rows and their section share the layout.
 * The remaining methods answer questions about a finished row, such as its folder, its fold key or
 * the keyboard stop it stands for. Ids and fold keys of servers after the first are scoped by
 * entry, since several servers can hold the same folder.
 */
#include "ui/sidebar/SidebarListRow.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerLights.h"
#include "store/hub/ServerNames.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SidebarPaging.h"
#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarDragItem.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/SidebarRows.h"

namespace halvery {

namespace {

// Serves as both the id and the fold key of a server's header row, so build() and foldKey() must
// take it from here.
QString serverFoldKey(const QString &entryID)
{
    return QStringLiteral("server:") + entryID;
}

SidebarListRow::Kind kindOf(const SidebarItem &item)
{
    using K = SidebarListRow::Kind;
    // The numbers are the positions of the alternatives in the item's variant. Reordering those
    // alternatives means reordering these cases, and a further alternative would silently count as
    // paging.
    switch (item.value.index()) {
    case 0:
        return K::folderHeader;
    case 1:
        return K::session;
    case 2:
        return K::routinesLine;
    case 3:
        return K::routine;
    case 4:
        return K::archivedLine;
    default:
        return K::paging;
    }
}

} // namespace

const SessionInfo *SidebarListRow::session() const
{
    const auto *s = item.as<SidebarItem::Session>();
    return s ? s->session : nullptr;
}

const SidebarGroup *SidebarListRow::group() const
{
    // build() never sets the item of a server header row, so the kind is checked before the item
    // is read.
    const auto *h = kind == Kind::folderHeader ? item.as<SidebarItem::Header>() : nullptr;
    return h ? h->group : nullptr;
}

std::optional<QString> SidebarListRow::folder() const
{
    if (kind == Kind::serverHeader)
        return std::nullopt;
    if (const auto *h = item.as<SidebarItem::Header>())
        return h->group->cwd;
    if (const auto *s = item.as<SidebarItem::Session>())
        return s->session->cwd;
    if (const auto *l = item.as<SidebarItem::RoutinesLine>())
        return l->folder;
    if (const auto *r = item.as<SidebarItem::Routine>())
        return r->routine->folder;
    if (const auto *a = item.as<SidebarItem::ArchivedLine>())
        return a->group->cwd;
    if (const auto *p = item.as<SidebarItem::Paging>()) {
        // An archived scope carries the folder itself as its value. Any other scope is looked up
        // as a routine id below, and the folder comes from the routine that has it.
        if (p->scope.kind == SidebarFoldScope::Kind::Archived)
            return p->scope.value;
        if (layout) {
            for (const SidebarGroup &g : layout->groups) {
                for (const RoutineInfo &r : g.routines) {
                    if (r.id == p->scope.value)
                        return r.folder;
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<SidebarDragItem> SidebarListRow::dragItem() const
{
    // Nothing can be dragged during a search, on a read-only server or by a server header.
    if (kind == Kind::serverHeader || !layout || layout->isSearching || !store || store->isReadOnly())
        return std::nullopt;
    if (const auto *h = item.as<SidebarItem::Header>())
        return SidebarDragItem::folder(h->group->cwd);
    if (const SessionInfo *s = session()) {
        // A session must be neither ended, finished nor archived to be dragged.
        if (s->status == SessionStatus::ended || s->finishedAt || s->archivedAt)
            return std::nullopt;
        return SidebarDragItem::session(s->id, s->cwd);
    }
    return std::nullopt;
}

std::optional<QString> SidebarListRow::foldKey() const
{
    QString key;
    // A server's key returns before the scoping below, because build() looks it up in the full key
    // set and the entry id is already part of it.
    if (kind == Kind::serverHeader)
        return serverFoldKey(entryID);
    // Folder "/a" gives "folder:/a" and its archived line "open:archived:/a", so one path can
    // carry several independent folds. Sessions and paging rows don't fold and have no key.
    if (const auto *h = item.as<SidebarItem::Header>())
        key = QStringLiteral("folder:") + h->group->cwd;
    else if (const auto *l = item.as<SidebarItem::RoutinesLine>())
        key = QStringLiteral("open:routines:") + l->folder;
    else if (const auto *r = item.as<SidebarItem::Routine>())
        key = QStringLiteral("open:routine:") + r->routine->id;
    else if (const auto *a = item.as<SidebarItem::ArchivedLine>())
        key = QStringLiteral("open:archived:") + a->group->cwd;
    else
        return std::nullopt;
    return SidebarCollapse::scoped(key, entryID, isFirst);
}

QString SidebarListRows::scopedID(const QString &entryID, bool isFirst, const QString &id)
{
    // Id "x" stays "x" on the first server and becomes "b/x" on a later server with entry "b",
    // which keeps the row ids of two servers apart.
    return isFirst ? id : entryID + u'/' + id;
}

// The pointer leads into the sections list, so it holds until that list changes or goes away. An
// unknown entry gives null.
const SidebarListSection *SidebarListRows::section(const QString &entryID) const
{
    for (const SidebarListSection &s : sections) {
        if (s.entryID == entryID)
            return &s;
    }
    return nullptr;
}

bool SidebarListRow::matches(const SidebarStop &stop) const
{
    // The server is compared first because a folder path can occur on more than one server. After
    // that the row kind decides which pointer is valid to read.
    if (stop.server != entryID)
        return false;
    using SK = SidebarStop::Kind;
    switch (kind) {
    case Kind::serverHeader:
        return stop.is(SK::serverHeader);
    case Kind::folderHeader:
        return stop.is(SK::folder) && group()->cwd == stop.cwd();
    case Kind::session:
        return stop.is(SK::session) && session()->id == stop.value;
    case Kind::routinesLine:
        return stop.is(SK::routinesLine) && item.as<SidebarItem::RoutinesLine>()->folder == stop.cwd();
    case Kind::archivedLine:
        return stop.is(SK::archivedLine) && item.as<SidebarItem::ArchivedLine>()->group->cwd == stop.cwd();
    case Kind::paging:
        return stop.is(SK::line) && item.as<SidebarItem::Paging>()->scope == stop.scope;
    // No stop stands for a routine row, so looking up a stop never lands on one.
    case Kind::routine:
        return false;
    }
    return false;
}

qsizetype SidebarListRows::indexOf(const SidebarStop &stop) const
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].matches(stop))
            return i;
    }
    // A closed archived line is drawn inside its folder header.
    if (stop.is(SidebarStop::Kind::archivedLine))
        return indexOf(SidebarStop::folder(stop.server, stop.cwd()));
    return -1;
}

qsizetype SidebarListRows::indexOf(const QString &rowID) const
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].id == rowID)
            return i;
    }
    return -1;
}

SidebarListRows SidebarListRows::build(
    const QList<ServerConnection *> &connections, const ShellState &shell, const SidebarFoldStore &folds, double nowMs)
{
    SidebarListRows out;
    const QSet<QString> all = folds.keys();
    const QString query = shell.sidebarTitleQuery();
    const bool showsServerHeaders = connections.size() > 1;
    // Two listed servers of one name are told apart by how each is reached.
    const QStringList names = showsServerHeaders ? distinctServerNames(connections) : QStringList();
    for (qsizetype i = 0; i < connections.size(); ++i) {
        ServerConnection *c = connections[i];
        AppStore &store = c->store();
        const bool isFirst = i == 0;
        const QString entryID = store.entryID();
        // Both flags are gathered before a collapsed server is skipped, so its sessions and its
        // connecting state still count.
        if (!store.sessions().isEmpty())
            out.anySessions = true;
        if (store.connection().kind == ConnectionState::Kind::Connecting)
            out.anyConnecting = true;

        auto layout = std::make_shared<const SidebarLayout>(
            store.sessions(), query, store.sidebarOrder(), store.routines(), nowMs);
        SidebarListSection section;
        section.entryID = entryID;
        section.isFirst = isFirst;
        section.store = &store;
        section.connection = c;
        section.layout = layout;
        // The first server works with the full key set and later ones with their own keys stripped
        // of the entry prefix. From here on a folder's key looks the same on every server,
        // mirroring the scoping in foldKey().
        section.collapsed = isFirst ? all : SidebarCollapse::unprefixed(all, entryID);
        section.isServerCollapsed = all.contains(serverFoldKey(entryID));

        if (showsServerHeaders) {
            SidebarListRow header;
            header.kind = SidebarListRow::Kind::serverHeader;
            header.id = serverFoldKey(entryID);
            header.entryID = entryID;
            header.isFirst = isFirst;
            header.store = &store;
            header.connection = c;
            header.layout = layout;
            header.title = names.value(i);
            // A group without a count adds 0: groups with 2, none and 3 give 5.
            for (const SidebarGroup &g : layout->groups)
                header.liveCount += g.count().value_or(0);
            header.isCollapsed = section.isServerCollapsed;
            header.light = c ? lightOf(*c) : ServerLight::NotPaired;
            out.rows.append(header);
        }
        // The section goes in before the collapse check, so section() finds a collapsed server
        // too, though the header is its single row.
        out.sections.append(section);
        if (section.isServerCollapsed)
            continue;

        std::optional<QString> keeping;
        // The selected session is passed on just for the server it belongs to; for the others
        // `keeping` stays empty.
        if (const auto key = shell.selectedKey(); key && key->server == entryID)
            keeping = key->session;
        // The same counts the keyboard stops are worked out with.
        const SidebarRows::PagingCounts shown = shell.sidebarPaging().shown(entryID);
        const QList<SidebarItem> items = SidebarRows::allItems(*layout, section.collapsed, keeping, shown, true);
        const QList<SidebarCardSegment> segments = SidebarRows::cardSegments(items);
        out.rows.reserve(out.rows.size() + items.size());
        for (qsizetype k = 0; k < items.size(); ++k) {
            SidebarListRow row;
            row.item = items[k];
            row.kind = kindOf(row.item);
            row.id = scopedID(entryID, isFirst, row.item.id());
            row.entryID = entryID;
            row.isFirst = isFirst;
            row.store = &store;
            row.connection = c;
            // Segments are matched to items by position, and an item past the end of that list
            // gets no card.
            row.segment = k < segments.size() ? segments[k] : SidebarCardSegment::none;
            row.layout = layout;
            out.rows.append(std::move(row));
        }
    }
    return out;
}

QStringList SidebarListRows::animatedLayoutIDs() const
{
    QStringList ids;
    for (const SidebarListSection &section : sections) {
        if (!section.layout)
            continue;
        // Walks the layouts and not the rows, so sessions in closed folders and on collapsed
        // servers are included. Each folder comes before its sessions, and these follow in the
        // order of the five zones.
        for (const SidebarGroup &g : section.layout->groups) {
            ids.append(g.cwd);
            for (const QList<SessionInfo> *zone : { &g.pinned, &g.sessions, &g.finished, &g.ended, &g.archived }) {
                for (const SessionInfo &s : *zone)
                    ids.append(s.id);
            }
        }
    }
    return ids;
}

} // namespace halvery
