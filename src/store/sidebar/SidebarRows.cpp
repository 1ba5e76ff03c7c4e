/*
 * Flattens a layout into one ordered list of rows. folderItems() walks the folders and allItems()
 * puts the routines with an error after them; both archived sessions and routine runs go through
 * page(), which decides how many rows show. The rows point into the layout, so it must outlive
 * them and stay unchanged. The `collapsed` set holds keys of two senses: a folder key means
 * closed, while the keys for routines and archived lists mean open, so with an empty set folders
 * are open and those lists closed. cardSegments() works on the finished list, since it relies on
 * which rows are adjacent.
 */
#include "store/sidebar/SidebarRows.h"

#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarLayout.h"

namespace halvery {

// The prefixes keep rows about the same folder apart: its header, routines line and archived line
// all derive from one path. A session row uses its bare id.
QString SidebarItem::id() const
{
    return std::visit(
        [](const auto &row) -> QString {
            using T = std::decay_t<decltype(row)>;
            if constexpr (std::is_same_v<T, Header>)
                return QStringLiteral("header:") + row.group->cwd;
            else if constexpr (std::is_same_v<T, Session>)
                return row.session->id;
            else if constexpr (std::is_same_v<T, RoutinesLine>)
                return QStringLiteral("routines:") + row.folder;
            else if constexpr (std::is_same_v<T, Routine>)
                return QStringLiteral("routine:") + row.routine->id;
            else if constexpr (std::is_same_v<T, ArchivedLine>)
                return QStringLiteral("archivedLine:") + row.group->cwd;
            else
                return QStringLiteral("paging:") + row.scope.key();
        },
        value);
}

// Rows of the first server keep their plain id; for the others the entry id goes in front, so
// entry e and session s give "e/s" and equal ids on two servers do not clash.
QString SidebarItem::scopedID(const QString &entryID, bool isFirst) const
{
    return isFirst ? id() : entryID + u'/' + id();
}

namespace SidebarRows {

namespace {

// A missing key gives none rather than 0, and page() then falls back to the page size.
std::optional<qint64> shownCount(const PagingCounts &shown, const QString &key)
{
    const auto it = shown.constFind(key);
    return it == shown.cend() ? std::nullopt : std::optional<qint64>(*it);
}

// The pointers refer to the caller's list, so never pass a temporary whose rows are used later.
QList<const SessionInfo *> pointers(const QList<SessionInfo> &sessions)
{
    QList<const SessionInfo *> out;
    out.reserve(sessions.size());
    for (const SessionInfo &s : sessions)
        out.append(&s);
    return out;
}

// The static empty list lets a routine without runs return a reference too. Callers keep addresses
// of the elements, so a copy returned here would leave them dangling.
const QList<SessionInfo> &runsOf(const SidebarLayout &layout, const QString &routineID)
{
    static const QList<SessionInfo> none;
    const auto it = layout.routineSessionsByID.constFind(routineID);
    return it == layout.routineSessionsByID.cend() ? none : *it;
}

bool holds(const QList<SessionInfo> &sessions, const std::optional<QString> &id)
{
    if (!id)
        return false;
    for (const SessionInfo &s : sessions) {
        if (s.id == *id)
            return true;
    }
    return false;
}

} // namespace

// For 12 sessions in an open list, no `shown` gives 5 rows with 7 remaining, and `shown` 10 gives
// 10 rows with 2 remaining. `keeping` matters just for a closed list, which yields that one
// session if it is there and never a paging row.
Page page(const QList<SessionInfo> &sessions, bool isOpen, bool isSearching, const std::optional<QString> &keeping,
    std::optional<qint64> shown)
{
    Page out;
    if (!isOpen) {
        if (keeping) {
            for (const SessionInfo &s : sessions) {
                if (s.id == *keeping)
                    out.rows.append(&s);
            }
        }
        return out;
    }
    // This comes after the closed check, so a search lists everything only because callers pass
    // `isOpen` as true while searching.
    if (isSearching) {
        out.rows = pointers(sessions);
        return out;
    }
    // The page size is the lower bound: a `shown` of 3 still gives 5 rows.
    const qint64 n = shown && *shown > kPageSize ? *shown : kPageSize;
    const qint64 count = sessions.size();
    const qint64 taken = std::min(n, count);
    out.rows.reserve(taken);
    for (qint64 i = 0; i < taken; ++i)
        out.rows.append(&sessions[i]);
    out.remaining = count - taken;
    // Compares with the page size, not with the rows taken, so the paging row stays once
    // everything is shown: 7 sessions with `shown` 10 give 7 rows, 0 remaining and still a paging
    // row. Exactly 5 sessions give none.
    out.hasPaging = count > kPageSize;
    return out;
}

QList<SidebarItem> routineItems(const SidebarLayout &layout, const QString &folder, const QList<RoutineInfo> &routines,
    const QSet<QString> &collapsed, const std::optional<QString> &keeping, const PagingCounts &shown)
{
    QList<SidebarItem> items;
    if (routines.isEmpty())
        return items;
    const bool lineOpen = layout.isSearching || collapsed.contains(SidebarCollapse::kOpenRoutines + folder);
    // A closed line speaks for the runs of all its routines, taken in routine order. Once it is
    // open this stays null, and each closed routine row carries its own attention instead.
    const SessionInfo *lineAttention = nullptr;
    if (!lineOpen) {
        QList<const SessionInfo *> runs;
        for (const RoutineInfo &r : routines)
            runs += pointers(runsOf(layout, r.id));
        lineAttention = SidebarLayout::attentionOf(runs);
    }
    items.append({ SidebarItem::RoutinesLine { folder, routines.size(), lineOpen, lineAttention } });
    for (const RoutineInfo &routine : routines) {
        const QList<SessionInfo> &runs = runsOf(layout, routine.id);
        // Under a closed line, a routine still gets its row when one of its runs is the kept
        // session, so that run does not appear without its routine.
        if (!lineOpen && !holds(runs, keeping))
            continue;
        const bool isOpen = layout.isSearching || collapsed.contains(SidebarCollapse::kOpenRoutine + routine.id);
        const SessionInfo *attention = isOpen ? nullptr : SidebarLayout::attentionOf(pointers(runs));
        items.append({ SidebarItem::Routine { &routine, isOpen, attention } });
        // One scope serves both the count lookup and the paging row, so the two refer to the same
        // list.
        const SidebarFoldScope scope = SidebarFoldScope::routine(routine.id);
        const Page p = page(runs, isOpen, layout.isSearching, keeping, shownCount(shown, scope.key()));
        for (const SessionInfo *s : p.rows)
            items.append({ SidebarItem::Session { s } });
        if (p.hasPaging)
            items.append({ SidebarItem::Paging { scope, p.remaining } });
    }
    return items;
}

QList<SidebarItem> folderItems(const SidebarLayout &layout, const QSet<QString> &collapsed,
    const std::optional<QString> &keeping, const PagingCounts &shown, bool closedArchivedInHeader)
{
    QList<SidebarItem> items;
    for (const SidebarGroup &group : layout.groups) {
        items.append({ SidebarItem::Header { &group } });
        // A closed folder gives its header and nothing else, not even the kept session. Searching
        // overrides the fold.
        if (!layout.isSearching && collapsed.contains(SidebarCollapse::kFolder + group.cwd))
            continue;
        items += routineItems(layout, group.cwd, group.routines, collapsed, keeping, shown);
        // Iterates over pointers to the zones on purpose: a braced list of the zones themselves
        // would hold copies, and the row pointers would dangle after the loop. These zones are not
        // paged.
        for (const QList<SessionInfo> *zone : { &group.pinned, &group.sessions, &group.finished, &group.ended }) {
            for (const SessionInfo &s : *zone)
                items.append({ SidebarItem::Session { &s } });
        }
        if (group.archived.isEmpty())
            continue;
        const bool isOpen = layout.isSearching || collapsed.contains(SidebarCollapse::kOpenArchived + group.cwd);
        // Leaving out the closed line does not skip the rest: page() below can still add the kept
        // session as a row.
        if (isOpen || !closedArchivedInHeader)
            items.append({ SidebarItem::ArchivedLine { &group, isOpen } });
        const SidebarFoldScope scope = SidebarFoldScope::archived(group.cwd);
        const Page p = page(group.archived, isOpen, layout.isSearching, keeping, shownCount(shown, scope.key()));
        for (const SessionInfo *s : p.rows)
            items.append({ SidebarItem::Session { s } });
        if (p.hasPaging)
            items.append({ SidebarItem::Paging { scope, p.remaining } });
    }
    return items;
}

QList<SidebarItem> allItems(const SidebarLayout &layout, const QSet<QString> &collapsed,
    const std::optional<QString> &keeping, const PagingCounts &shown, bool closedArchivedInHeader)
{
    return folderItems(layout, collapsed, keeping, shown, closedArchivedInHeader)
        + routineItems(layout, QString(), layout.endRoutines, collapsed, keeping, shown);
}

QStringList visibleSessionIDs(
    const SidebarLayout &layout, const QSet<QString> &collapsed, const std::optional<QString> &keeping)
{
    QStringList ids;
    // Empty counts put each paged list at its first page. The header flag has no effect here, as
    // it only drops archived lines and those are not session rows.
    for (const SidebarItem &item : allItems(layout, collapsed, keeping, {}, false)) {
        if (const auto *row = item.as<SidebarItem::Session>())
            ids.append(row->session->id);
    }
    return ids;
}

// Applies the same conditions under which folderItems() leaves out the archived line when the
// header carries it, so the two must change together. A search opens every list, hence the empty
// set.
QSet<QString> closedArchivedFolders(const SidebarLayout &layout, const QSet<QString> &collapsed)
{
    QSet<QString> out;
    if (layout.isSearching)
        return out;
    for (const SidebarGroup &g : layout.groups) {
        if (!g.archived.isEmpty() && !collapsed.contains(SidebarCollapse::kFolder + g.cwd)
            && !collapsed.contains(SidebarCollapse::kOpenArchived + g.cwd))
            out.insert(g.cwd);
    }
    return out;
}

QStringList archivedOpenKeys(const SidebarLayout &layout)
{
    QStringList out;
    for (const SidebarGroup &g : layout.groups) {
        if (!g.archived.isEmpty())
            out.append(SidebarCollapse::kOpenArchived + g.cwd);
    }
    return out;
}

// A card is an open routine plus the run and paging rows directly after it. An open routine, two
// runs and its paging row give top, middle, middle, bottom; an open routine with no rows gives
// single. A closed routine stays none, even when the kept run follows it.
QList<SidebarCardSegment> cardSegments(const QList<SidebarItem> &items)
{
    QList<SidebarCardSegment> out(items.size(), SidebarCardSegment::none);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto *routine = items[i].as<SidebarItem::Routine>();
        if (!routine || !routine->isOpen)
            continue;
        const QString &id = routine->routine->id;
        qsizetype end = i + 1;
        while (end < items.size()) {
            const SidebarItem &next = items[end];
            if (const auto *s = next.as<SidebarItem::Session>()) {
                // Being a session row is not enough: the folder's pinned or live sessions can
                // follow the last run directly, and the routine id is what ends the card there.
                if (!s->session->routine || s->session->routine->id != id)
                    break;
            } else if (const auto *p = next.as<SidebarItem::Paging>()) {
                if (p->scope != SidebarFoldScope::routine(id))
                    break;
            } else {
                break;
            }
            ++end;
        }
        if (end - i == 1) {
            out[i] = SidebarCardSegment::single;
            continue;
        }
        out[i] = SidebarCardSegment::top;
        for (qsizetype k = i + 1; k < end - 1; ++k)
            out[k] = SidebarCardSegment::middle;
        out[end - 1] = SidebarCardSegment::bottom;
        // The loop's increment then lands on `end`, the first row after the card, which may itself
        // be the next open routine.
        i = end - 1;
    }
    return out;
}

QString archivedButtonTitle(const QString &folder, bool isArchivedOpen)
{
    return (isArchivedOpen ? QStringLiteral("Hide Archived Sessions in ")
                           : QStringLiteral("Show Archived Sessions in "))
        + SidebarLayout::folderName(folder);
}

} // namespace SidebarRows

} // namespace halvery
