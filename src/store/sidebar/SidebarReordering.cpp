// Reordering by hand: which rows may move among which others, and the whole
// new manual order a move produces.

#include "store/app/SidebarOrderRules.h"
#include "store/sidebar/SidebarDragItem.h"
#include "store/sidebar/SidebarLayout.h"

namespace halvery {

namespace {

// Archived sessions have no zone here, so zoneOf() finds none for them and they can neither be
// dragged nor dropped on.
enum class RowZone { pinned, sessions, finished, ended };

bool containsID(const QList<SessionInfo> &list, const QString &id)
{
    for (const SessionInfo &s : list) {
        if (s.id == id)
            return true;
    }
    return false;
}

// Looks at pins first, so a pinned session is in the pinned zone whatever its status. An id found
// in none of the four lists gives no zone, which callers treat as not movable.
std::optional<RowZone> zoneOf(const QString &id, const SidebarGroup &group)
{
    if (containsID(group.pinned, id))
        return RowZone::pinned;
    if (containsID(group.sessions, id))
        return RowZone::sessions;
    if (containsID(group.finished, id))
        return RowZone::finished;
    if (containsID(group.ended, id))
        return RowZone::ended;
    return std::nullopt;
}

QStringList ids(const QList<SessionInfo> &list)
{
    QStringList out;
    out.reserve(list.size());
    for (const SessionInfo &s : list)
        out.append(s.id);
    return out;
}

QStringList zoneIDs(RowZone zone, const SidebarGroup &group)
{
    switch (zone) {
    case RowZone::pinned:
        return ids(group.pinned);
    case RowZone::sessions:
        return ids(group.sessions);
    case RowZone::ended:
        return ids(group.ended);
    case RowZone::finished:
        return {};
    }
    return {};
}

// An ended pin gives false even when `finishedAt` is set, so it still counts as a pin that can be
// moved. An id that is not among the pins also gives false.
bool isFinishedPin(const QString &id, const SidebarGroup &group)
{
    for (const SessionInfo &s : group.pinned) {
        if (s.id == id)
            return s.status != SessionStatus::ended && s.finishedAt.has_value();
    }
    return false;
}

// The common start of each reorder: the folder list is adjusted to the listed folders and the
// session lists to the live ids, while the pins are copied as they are. The caller then replaces
// just the part its move touches.
SidebarOrder baseOrder(const SidebarLayout &layout)
{
    SidebarOrder out = layout.order;
    out.folders = SidebarOrderRules::covered(layout.order.folders, layout.listedFolderIDs());
    out.sessions = SidebarOrderRules::pruned(layout.order.sessions, layout.liveSessionIDsByFolder());
    return out;
}

// The stored list of a folder starts with its live pins, the same shape liveSessionIDsByFolder()
// has, so they go in front of the moved ids. With live pin p and a new order b, a, the folder gets
// p, b, a in place of its former list.
SidebarOrder reorderedLive(const SidebarLayout &layout, const QStringList &newOrder, const SidebarGroup &group)
{
    SidebarOrder out = baseOrder(layout);
    QStringList list;
    for (const SessionInfo *s : group.livePinned())
        list.append(s->id);
    out.sessions.insert(group.cwd, list + newOrder);
    return out;
}

// Pins of all folders share one list, so the whole pin zone is passed, finished and ended pins
// included, to find which places belong to this folder.
SidebarOrder reorderedPins(const SidebarLayout &layout, const QStringList &newOrder, const SidebarGroup &group)
{
    SidebarOrder out = baseOrder(layout);
    out.pinned = SidebarLayout::rewritingPinnedOrder(ids(group.pinned), newOrder, layout.order.pinned);
    return out;
}

} // namespace

QStringList SidebarLayout::siblingIDs(const SidebarDragItem &item) const
{
    if (item.kind == SidebarDragItem::Kind::folder)
        return liveFolderIDs();
    const SidebarGroup *g = group(item.scope);
    if (!g || isFinishedPin(item.id, *g))
        return {};
    const std::optional<RowZone> zone = zoneOf(item.id, *g);
    return zone ? zoneIDs(*zone, *g) : QStringList();
}

std::optional<SidebarOrder> SidebarLayout::reordered(
    const SidebarDragItem &dragged, const SidebarDragItem &target) const
{
    if (isSearching || dragged.kind != target.kind || dragged.scope != target.scope || dragged.id == target.id)
        return std::nullopt;

    // Both ends must be folders with a live session, but the move is made in the wider list from
    // baseOrder(), so listed folders without live sessions stay part of the result.
    if (dragged.kind == SidebarDragItem::Kind::folder) {
        const QStringList live = liveFolderIDs();
        if (!live.contains(dragged.id) || !live.contains(target.id))
            return std::nullopt;
        SidebarOrder out = baseOrder(*this);
        out.folders = SidebarOrderRules::moved(dragged.id, target.id, out.folders);
        return out;
    }

    const SidebarGroup *g = group(dragged.scope);
    if (!g || isFinishedPin(dragged.id, *g) || isFinishedPin(target.id, *g))
        return std::nullopt;
    const std::optional<RowZone> from = zoneOf(dragged.id, *g);
    const std::optional<RowZone> onto = zoneOf(target.id, *g);
    // An empty optional equals neither value, so an id without a zone is refused too, and `*from`
    // and `*onto` below hold a value.
    const auto movable = [](std::optional<RowZone> z) { return z == RowZone::pinned || z == RowZone::sessions; };
    if (!movable(from) || !movable(onto))
        return std::nullopt;

    // Dropping onto the other zone never pins or unpins. A live session dropped on a pin goes to
    // index 0, the place nearest the pins.
    if (*from == RowZone::sessions) {
        QStringList list = ids(g->sessions);
        list = *onto == RowZone::sessions ? SidebarOrderRules::moved(dragged.id, target.id, list)
                                          : SidebarOrderRules::movedToIndex(dragged.id, 0, list);
        return reorderedLive(*this, list, *g);
    }
    // The mirror case: a pin dropped on a live session goes to the end of this folder's pins, the
    // place nearest the live rows.
    QStringList pins = ids(g->pinned);
    pins = *onto == RowZone::pinned ? SidebarOrderRules::moved(dragged.id, target.id, pins)
                                    : SidebarOrderRules::movedToIndex(dragged.id, pins.size(), pins);
    return reorderedPins(*this, pins, *g);
}

// Walks the global list and refills this folder's places in turn. With `pinned` a, x, b, `pinIDs`
// a, b and `newOrder` b, a, the result is b, x, a. The length stays that of `pinned`, so ids in
// `newOrder` beyond the available places are not added.
QStringList SidebarLayout::rewritingPinnedOrder(
    const QStringList &pinIDs, const QStringList &newOrder, const QStringList &pinned)
{
    const QSet<QString> mine(pinIDs.cbegin(), pinIDs.cend());
    QStringList out;
    out.reserve(pinned.size());
    qsizetype next = 0;
    for (const QString &id : pinned) {
        // When `newOrder` is shorter than the places to fill, the remaining ones keep the ids they
        // had.
        if (mine.contains(id) && next < newOrder.size())
            out.append(newOrder[next++]);
        else
            out.append(id);
    }
    return out;
}

} // namespace halvery
