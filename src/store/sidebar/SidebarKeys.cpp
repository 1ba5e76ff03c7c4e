/*
 * Turns a key press in the sidebar into a change of focus, selection or fold state.
 * pressSidebarKey decodes the folds, asks sidebarStops for the rows the keys can reach in screen
 * order, drops sessions shown in other windows, and finds the current stop from the focus or else
 * the selection. A Press then carries out the key on that stop, writing through the fold store,
 * the paging and the window. The list of stops is remembered between presses per server and
 * rebuilt for a server only when one of its inputs has changed, so holding an arrow key down does
 * not lay out the sidebar each time.
 */
#include "store/sidebar/SidebarKeys.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/shell/KeyboardStops.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/shell/window/SidebarPaging.h"
#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/SidebarRows.h"

#include <limits>

namespace halvery::SidebarKeys {

namespace {

using Kind = SidebarStop::Kind;

SidebarLayout layoutOf(const AppStore &store, const QString &query, double nowMs)
{
    return SidebarLayout(store.sessions(), query, store.sidebarOrder(), store.routines(), nowMs);
}

const Server *serverOf(const QList<Server> &servers, const QString &id)
{
    // Entries without a store are passed over, so callers can use the store of the result
    // unchecked. The pointer is into the given list and lasts no longer than it.
    for (const Server &s : servers) {
        if (s.id == id && s.store)
            return &s;
    }
    return nullptr;
}

// The folder whose routines line lists the routine: routines with an error
// are listed after all folders.
QString routineLineFolder(const RoutineInfo &routine)
{
    return routine.error ? QString() : routine.folder;
}

const RoutineInfo *routineOf(const AppStore &store, const QString &id)
{
    for (const RoutineInfo &r : store.routines()) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

// The state one key press works on.
struct Press
{
    // The references are borrowed from the arguments of pressSidebarKey, so a Press must not
    // outlive that call.
    const QList<Server> &servers;
    const QString &query;
    SidebarFoldStore &folds;
    SidebarPaging &paging;
    ShellState &window;
    bool animationsEnabled;
    // The fold keys as decoded when the press began. left, right and allFolders change this copy
    // and store it whole with write(); folds.toggle() works on the stored string and leaves this
    // copy as it was.
    QSet<QString> collapsed;

    [[nodiscard]] bool isFirst(const QString &server) const
    {
        return !servers.isEmpty() && servers.first().id == server;
    }
    [[nodiscard]] QString key(const QString &key, const QString &server) const
    {
        return SidebarCollapse::scoped(key, server, isFirst(server));
    }
    void write(bool animated = false) { folds.setKeys(collapsed, animated); }
    void focus(const SidebarStop &stop) { paging.setFocusedStop(stop); }
    void select(const SidebarStop &stop)
    {
        // The focused stop takes precedence over the selection when the next press looks for its
        // starting point, so it has to be cleared here or that press would start from the old row.
        paging.setFocusedStop(std::nullopt);
        if (const Server *s = serverOf(servers, stop.server))
            s->store->select(stop.value, window);
    }
    // Moves to a target from the stop list: sessions are selected, other
    // stops take the focus.
    bool go(const std::optional<SidebarStop> &target)
    {
        // No target means the key had nowhere to go; false reports it as not handled.
        if (!target)
            return false;
        if (target->is(Kind::session))
            select(*target);
        else
            focus(*target);
        return true;
    }
    // Focuses the routines line that lists the routine of a server.
    void focusRoutinesLineOf(const QString &server, const QString &routineID)
    {
        const Server *s = serverOf(servers, server);
        const RoutineInfo *routine = s ? routineOf(*s->store, routineID) : nullptr;
        // A routine that cannot be found is treated like one with an error: the focus goes to the
        // line after all folders, whose folder is empty.
        focus(SidebarStop::routinesLine(server, routine ? routineLineFolder(*routine) : QString()));
    }

    bool left(const SidebarStop &current);
    bool right(const SidebarStop &current);
    bool allFolders(const SidebarStop &current, bool close, double nowMs);
    bool returnKey(const SidebarStop &current);
};

// Closes the current row when it is open, and otherwise moves the focus one level up: a section
// line to its folder, a folder to its server header, a session or paging line to the row that
// lists it. Fails for a session its server's store does not have.
bool Press::left(const SidebarStop &current)
{
    switch (current.kind) {
    case Kind::serverHeader: {
        const QString k = SidebarCollapse::kServer + current.server;
        // The sense of the keys differs by kind: "server:" and "folder:" keys mean closed when
        // present, "open:" keys mean open. Closing therefore inserts here and for folders, but
        // removes for the archived and routines lines below.
        if (!collapsed.contains(k)) {
            collapsed.insert(k);
            write();
        }
        focus(current);
        return true;
    }
    case Kind::folder: {
        const QString k = key(SidebarCollapse::kFolder + current.cwd(), current.server);
        if (!collapsed.contains(k)) {
            collapsed.insert(k);
            write();
            focus(current);
        } else if (servers.size() > 1) {
            // A single server has no header stop, so there Left on a closed folder changes
            // nothing, yet the key still counts as handled.
            focus(SidebarStop::serverHeader(current.server));
        }
        return true;
    }
    case Kind::archivedLine: {
        const QString k = key(SidebarCollapse::kOpenArchived + current.cwd(), current.server);
        // remove() is true only if the section was open, so this one call both tests and closes
        // it.
        if (collapsed.remove(k)) {
            write(animationsEnabled);
            // Closing the section also resets its paging, here as in returnKey.
            paging.reset(current.server, SidebarFoldScope::archived(current.cwd()));
            focus(current);
        } else {
            focus(SidebarStop::folder(current.server, current.cwd()));
        }
        return true;
    }
    case Kind::routinesLine: {
        const QString k = key(SidebarCollapse::kOpenRoutines + current.cwd(), current.server);
        if (collapsed.remove(k)) {
            write();
            focus(current);
        } else if (!current.cwd().isEmpty()) {
            // The line for routines after all folders has an empty cwd and no folder above it, so
            // its way up is the server header, if there are several servers.
            focus(SidebarStop::folder(current.server, current.cwd()));
        } else if (servers.size() > 1) {
            focus(SidebarStop::serverHeader(current.server));
        }
        return true;
    }
    case Kind::session: {
        const Server *s = serverOf(servers, current.server);
        const std::optional<SessionInfo> session = s ? s->store->session(current.value) : std::nullopt;
        if (!session)
            return false;
        // A session whose routine is still known goes up to that routine's line. Once the routine
        // is gone from the store, the session's folder is used instead.
        if (session->routine && routineOf(*s->store, session->routine->id))
            focusRoutinesLineOf(current.server, session->routine->id);
        else
            focus(SidebarStop::folder(current.server, session->cwd));
        return true;
    }
    case Kind::line:
        if (current.scope.kind == SidebarFoldScope::Kind::Archived)
            focus(SidebarStop::archivedLine(current.server, current.scope.value));
        else
            focusRoutinesLineOf(current.server, current.scope.value);
        return true;
    }
    return false;
}

// Opens a closed row and keeps the focus on it; it never steps into the rows below. Sessions and
// paging lines have nothing to open, but the key still counts as handled.
bool Press::right(const SidebarStop &current)
{
    // insert says which way the key works: true for "open:" keys, whose presence means open, false
    // for "server:" and "folder:" keys, whose presence means closed. On a row that is already open
    // nothing is written and only the focus is set.
    auto open = [&](const QString &k, bool insert) {
        if (insert ? !collapsed.contains(k) : collapsed.contains(k)) {
            if (insert)
                collapsed.insert(k);
            else
                collapsed.remove(k);
            write();
        }
        focus(current);
    };
    switch (current.kind) {
    case Kind::serverHeader:
        open(SidebarCollapse::kServer + current.server, false);
        break;
    case Kind::folder:
        open(key(SidebarCollapse::kFolder + current.cwd(), current.server), false);
        break;
    case Kind::archivedLine:
        open(key(SidebarCollapse::kOpenArchived + current.cwd(), current.server), true);
        break;
    case Kind::routinesLine:
        open(key(SidebarCollapse::kOpenRoutines + current.cwd(), current.server), true);
        break;
    case Kind::session:
    case Kind::line:
        break;
    }
    return true;
}

// Closes or opens every folder in the layout of the current stop's server with one write, so that
// views get a single changed() instead of one per folder.
bool Press::allFolders(const SidebarStop &current, bool close, double nowMs)
{
    const Server *s = serverOf(servers, current.server);
    if (!s)
        return false;
    const SidebarLayout layout = layoutOf(*s->store, query, nowMs);
    collapsed = SidebarCollapse::decode(folds.stored());
    // The set is written back whole, so the keys of other servers and of other kinds must stay in
    // it; only the folder keys of this layout are added or removed.
    for (const SidebarGroup &group : layout.groups) {
        const QString k = key(SidebarCollapse::kFolder + group.cwd, current.server);
        if (close)
            collapsed.insert(k);
        else
            collapsed.remove(k);
    }
    write();
    focus(current);
    return true;
}

bool Press::returnKey(const SidebarStop &current)
{
    switch (current.kind) {
    case Kind::session:
        // Left unhandled, so that the caller sees false and the key can serve elsewhere.
        return false;
    case Kind::line:
        // A paging line is carried out by SidebarPaging and returns at once, past the
        // focus(current) that the foldable rows share.
        SidebarPaging::perform(current.lineRef(), paging, folds, isFirst(current.server), false);
        return true;
    case Kind::serverHeader:
        folds.toggle(SidebarCollapse::kServer + current.server);
        break;
    case Kind::folder:
        folds.toggle(key(SidebarCollapse::kFolder + current.cwd(), current.server));
        break;
    case Kind::routinesLine:
        folds.toggle(key(SidebarCollapse::kOpenRoutines + current.cwd(), current.server));
        break;
    case Kind::archivedLine: {
        const QString k = key(SidebarCollapse::kOpenArchived + current.cwd(), current.server);
        // Taken from the copy decoded at the start of the press, so it tells the state before the
        // toggle. Only closing resets the paging; opening leaves it alone.
        const bool wasOpen = collapsed.contains(k);
        folds.toggle(k, animationsEnabled);
        if (wasOpen)
            paging.reset(current.server, SidebarFoldScope::archived(current.cwd()));
        break;
    }
    }
    // The current stop may have come from the selection alone. Setting the focus makes the next
    // key start from this row in any case.
    focus(current);
    return true;
}

} // namespace

// The result borrows each connection's store by address and is valid only while those connections
// live. The connections must not be null.
QList<Server> servers(const QList<ServerConnection *> &connections)
{
    QList<Server> out;
    out.reserve(connections.size());
    for (ServerConnection *c : connections)
        out.append(Server { c->entry().id, &c->store() });
    return out;
}

// Maps rows to stops in the order given. A routine's own row matches none of the branches and so
// cannot be reached with the keys.
QList<SidebarStop> stops(
    const QList<SidebarItem> &items, const QString &server, const QSet<QString> &closedArchivedFolders)
{
    QList<SidebarStop> out;
    out.reserve(items.size());
    for (const SidebarItem &item : items) {
        if (const auto *header = item.as<SidebarItem::Header>()) {
            out.append(SidebarStop::folder(server, header->group->cwd));
            // A folder in closedArchivedFolders gets the stop of its archived line straight after
            // its header: "/a" yields folder "/a", then archived line "/a".
            if (closedArchivedFolders.contains(header->group->cwd))
                out.append(SidebarStop::archivedLine(server, header->group->cwd));
        } else if (const auto *row = item.as<SidebarItem::Session>()) {
            out.append(SidebarStop::session(SessionKey { server, row->session->id }));
        } else if (const auto *line = item.as<SidebarItem::RoutinesLine>()) {
            out.append(SidebarStop::routinesLine(server, line->folder));
        } else if (const auto *archived = item.as<SidebarItem::ArchivedLine>()) {
            out.append(SidebarStop::archivedLine(server, archived->group->cwd));
        } else if (const auto *paging = item.as<SidebarItem::Paging>()) {
            // With 5 sessions remaining there are two stops, show more and hide; with 0 remaining
            // only hide is left.
            if (paging->remaining >= 1)
                out.append(SidebarStop::line({ server, paging->scope, SidebarLineRef::Kind::showMore }));
            out.append(SidebarStop::line({ server, paging->scope, SidebarLineRef::Kind::hide }));
        }
    }
    return out;
}

std::optional<SidebarStop> neighbour(
    const std::optional<SidebarStop> &current, const QList<SidebarStop> &stops, qsizetype offset)
{
    return KeyboardStops::neighbour(current, stops, offset, false);
}

// Finds the folder a stop belongs to from the stop itself or from the two lookup tables. A server
// header has none, and a session or routine missing from its table gives none as well.
std::optional<SidebarFolderKey> folder(const SidebarStop &stop, const QHash<SessionKey, QString> &sessionFolders,
    const QHash<QString, QString> &routineFolders)
{
    switch (stop.kind) {
    case Kind::serverHeader:
        return std::nullopt;
    case Kind::folder:
    case Kind::archivedLine:
    case Kind::routinesLine:
        // For the routines line after all folders this is a key with an empty folder, not an
        // absent one.
        return SidebarFolderKey { stop.server, stop.cwd() };
    case Kind::session:
        if (const auto it = sessionFolders.constFind(stop.sessionKey()); it != sessionFolders.cend())
            return SidebarFolderKey { stop.server, *it };
        return std::nullopt;
    case Kind::line:
        // The scope's value is a folder path for an archived section but a routine id otherwise,
        // which is why only the second case needs a lookup.
        if (stop.scope.kind == SidebarFoldScope::Kind::Archived)
            return SidebarFolderKey { stop.server, stop.scope.value };
        if (const auto it = routineFolders.constFind(stop.scope.value); it != routineFolders.cend())
            return SidebarFolderKey { stop.server, *it };
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// One server's stops with everything they were worked out from. The lists are
// held shared: a store that changes one in place detaches it from this copy,
// so an unchanged list is the very same buffer and compares in one step.
struct ServerStops
{
    QString server;
    QList<SessionInfo> sessions;
    QList<RoutineInfo> routines;
    SidebarOrder order;
    QString query;
    // The fold keys as this server reads them, with its prefix already removed.
    QSet<QString> keys;
    SidebarPaging::Counts shown;
    double builtAt = 0;
    // Time only moves an archived-only folder out of the sidebar once its
    // newest session is seven days old: the stops hold until the first such
    // moment after builtAt.
    double heldUntil = 0;
    QList<SidebarStop> stops;

    // Whether the stops still hold; lists equal in another buffer are taken
    // over, so the next press compares them in one step again.
    [[nodiscard]] bool holds(const AppStore &store, const QString &id, const QString &q, const QSet<QString> &k,
        const SidebarPaging::Counts &s, double nowMs)
    {
        // The cheap comparisons come first and the lists last. A clock set back to before builtAt
        // also ends the hold, since heldUntil was worked out only for moments from builtAt on.
        if (!(nowMs >= builtAt && nowMs <= heldUntil && server == id && query == q && keys == k && shown == s
                && sessions == store.sessions() && routines == store.routines() && order == store.sidebarOrder()))
            return false;
        sessions = store.sessions();
        routines = store.routines();
        order = store.sidebarOrder();
        return true;
    }
};

// The earliest window end that has not passed yet, or infinity when there is none. With nowMs at
// 1000 and archived sessions ending at 900, 1500 and 3000 the result is 1500: the stops hold
// through 1500 and are rebuilt after it. The end at 900 has already had its effect on the layout
// and is skipped.
double heldUntilOf(const QList<SessionInfo> &sessions, double nowMs)
{
    double until = std::numeric_limits<double>::infinity();
    for (const SessionInfo &s : sessions) {
        const double end = s.updatedAt + SidebarLayout::kArchivedFolderWindowMs;
        if (s.archivedAt && end >= nowMs)
            until = std::min(until, end);
    }
    return until;
}

// The stops of the servers last listed, by position, and all of them in
// screen order (main thread only, as the keys).
struct LastStops
{
    // The entry of a closed server may be out of date or empty; it is not read for stops until the
    // server is open and has passed holds() or been rebuilt.
    QList<ServerStops> servers;
    QStringList shape; // per server: its id, and whether it was listed open
    QList<SidebarStop> all;
};
LastStops &lastStops()
{
    // One memo serves all callers, so two windows with different queries or paging replace each
    // other's entries whenever the keys move between them.
    static LastStops memo;
    return memo;
}

} // namespace

// Checks each open server's remembered stops against its present inputs, rebuilds those that no
// longer hold, and joins the list anew only if something differed.
QList<SidebarStop> sidebarStops(const QList<Server> &servers, const QString &query, const QSet<QString> &collapsed,
    const SidebarPaging &paging, double nowMs)
{
    LastStops &memo = lastStops();
    // Keeps entries by position and drops those past the end. New entries are empty and fail
    // holds(), so they are built below.
    memo.servers.resize(servers.size());
    QStringList shape;
    shape.reserve(servers.size());
    bool same = true;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        const Server &server = servers[i];
        const bool open = !collapsed.contains(SidebarCollapse::kServer + server.id) && server.store;
        // The sign records open or closed. Closed servers are skipped before they could clear
        // same, so opening, closing, adding or reordering servers shows up only through this list:
        // "+a", "-b" differs from "+a", "+b".
        shape.append((open ? u'+' : u'-') + server.id);
        if (!open)
            continue;
        // The first server compares against the whole set, so a fold change on any server rebuilds
        // its stops too; a later server is rebuilt only for keys with its own prefix.
        const QSet<QString> keys = i == 0 ? collapsed : SidebarCollapse::unprefixed(collapsed, server.id);
        const SidebarPaging::Counts shown = paging.shown(server.id);
        ServerStops &known = memo.servers[i];
        if (!known.holds(*server.store, server.id, query, keys, shown, nowMs)) {
            same = false;
            const AppStore &store = *server.store;
            const SidebarLayout layout = layoutOf(store, query, nowMs);
            const QList<SidebarItem> items = SidebarRows::folderItems(layout, keys, std::nullopt, shown, true)
                + SidebarRows::routineItems(layout, QString(), layout.endRoutines, keys, std::nullopt, shown);
            // Keeps the very inputs the stops were built from, so that holds() can compare them on
            // the next press.
            known = ServerStops { server.id, store.sessions(), store.routines(), store.sidebarOrder(), query, keys,
                shown, nowMs, heldUntilOf(store.sessions(), nowMs),
                stops(items, server.id, SidebarRows::closedArchivedFolders(layout, keys)) };
        }
    }
    // Both tests are needed: same covers the contents of the open servers, shape covers which
    // servers are listed, in what order and whether they are open.
    if (same && shape == memo.shape)
        return memo.all;

    QList<SidebarStop> out;
    qsizetype size = 0;
    // The extra one per server leaves room for its header.
    for (const ServerStops &known : std::as_const(memo.servers))
        size += known.stops.size() + 1;
    out.reserve(size);
    const bool several = servers.size() > 1;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        // A closed server still gets its header, or the keys could not reach it to open it again.
        if (several)
            out.append(SidebarStop::serverHeader(servers[i].id));
        if (shape[i].startsWith(u'+'))
            out += memo.servers[i].stops;
    }
    memo.shape = shape;
    memo.all = out;
    return out;
}

// Carries out one key and returns whether it was handled. Without any stop, or for keys that act
// on the current row when there is none, the answer is false and nothing changes.
bool pressSidebarKey(SidebarKey key, const QList<Server> &servers, const QString &query, SidebarFoldStore &folds,
    SidebarPaging &paging, ShellState &window, bool animationsEnabled, double nowMs)
{
    Press press { servers, query, folds, paging, window, animationsEnabled, SidebarCollapse::decode(folds.stored()) };
    // Shares its buffer with the remembered list. The removal below detaches this copy, so the
    // memo keeps the stops of all sessions and the filter is applied afresh on each press.
    QList<SidebarStop> all = sidebarStops(servers, query, press.collapsed, paging, nowMs);

    // Sessions that another window shows are no stops, unless this window
    // shows them too.
    const std::optional<SessionKey> selected = window.selectedKey();
    QHash<QString, QSet<QString>> shownElsewhere;
    for (const Server &s : servers) {
        // Asks once per server id: if an id is listed twice, only the entry that serverOf finds is
        // used.
        if (!s.store || shownElsewhere.contains(s.id) || serverOf(servers, s.id) != &s)
            continue;
        if (QSet<QString> ids = s.store->windows().shownSessionIDs(s.id, &window); !ids.isEmpty())
            shownElsewhere.insert(s.id, std::move(ids));
    }
    if (!shownElsewhere.isEmpty()) {
        all.removeIf([&](const SidebarStop &stop) {
            // The session selected in this window stays a stop even if another window shows it, so
            // that up and down still have it as their starting point.
            if (!stop.is(Kind::session) || (selected && stop.sessionKey() == *selected))
                return false;
            const auto it = shownElsewhere.constFind(stop.server);
            return it != shownElsewhere.cend() && it->contains(stop.value);
        });
    }
    if (all.isEmpty())
        return false;

    // A focused row wins over the selected session, which is the starting point only when no row
    // has the focus.
    std::optional<SidebarStop> current = paging.focusedStop();
    if (!current && selected)
        current = SidebarStop::session(*selected);

    switch (key) {
    case SidebarKey::up:
        return press.go(neighbour(current, all, -1));
    case SidebarKey::down:
        return press.go(neighbour(current, all, 1));
    case SidebarKey::home:
        // first() and last() need a list with entries, which the early return above ensures.
        return press.go(all.first());
    case SidebarKey::end:
        return press.go(all.last());
    case SidebarKey::left:
        return current && press.left(*current);
    case SidebarKey::right:
        return current && press.right(*current);
    case SidebarKey::optionLeft:
    case SidebarKey::optionRight: {
        if (!current)
            return false;
        const bool close = key == SidebarKey::optionLeft;
        // With Option held, a folder stands for all folders of its server; on any other row the
        // key does the same as the plain arrow.
        if (current->is(Kind::folder))
            return press.allFolders(*current, close, nowMs);
        return close ? press.left(*current) : press.right(*current);
    }
    case SidebarKey::returnKey:
        return current && press.returnKey(*current);
    }
    return false;
}

} // namespace halvery::SidebarKeys
