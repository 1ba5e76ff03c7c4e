/*
 * Works out sidebar changes for the selected session and the archived sections, and hands them to
 * the stores that keep them. A move is first computed by sessionMoveOrder, which changes nothing,
 * and then applied by moveSelectedSession, so a caller can also ask whether a move is possible
 * without making it. For the archived sections, archivedKeys turns a layout into scoped keys,
 * which isArchivedSectionOpen tests and toggleArchivedSections flips.
 */
#include "store/sidebar/SidebarCommands.h"

#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/shell/ShellState.h"
#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarDragItem.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/SidebarRows.h"

#include <algorithm>

namespace halvery::SidebarCommands {

std::optional<SidebarOrder> sessionMoveOrder(int offset, const AppStore &store, const ShellState &window, double nowMs)
{
    if (store.isReadOnly())
        return std::nullopt;
    const std::optional<SessionInfo> session = SessionActions::selectedSession(store, window);
    if (!session || SessionActions::isEnded(*session) || SessionActions::isArchived(*session))
        return std::nullopt;
    const SidebarLayout layout = archivedLayout(store, &window, nowMs);
    if (layout.isSearching)
        return std::nullopt;
    const SidebarDragItem item = SidebarDragItem::session(session->id, session->cwd);
    const QStringList siblings = layout.siblingIDs(item);
    // A session that is not among the siblings gives -1. Without the check, an offset of +1 would
    // turn that into 0 and pass the range test below.
    const qsizetype i = siblings.indexOf(session->id);
    if (i < 0)
        return std::nullopt;
    const qsizetype j = i + offset;
    if (j < 0 || j >= siblings.size())
        return std::nullopt;
    // The target takes the moved session's folder as its scope, because only items of the same
    // kind and scope are siblings.
    return layout.reordered(item, SidebarDragItem::session(siblings[j], session->cwd));
}

bool moveSelectedSession(int offset, AppStore &store, ShellState &window, double nowMs)
{
    const std::optional<SidebarOrder> order = sessionMoveOrder(offset, store, window, nowMs);
    if (!order)
        return false;
    store.setSidebarOrder(*order);
    window.requestSessionListScroll();
    return true;
}

SidebarLayout archivedLayout(const AppStore &store, const ShellState *window, double nowMs)
{
    // Without a window the title query is empty, so the layout is that of a sidebar with no
    // search.
    return SidebarLayout(store.sessions(), window ? window->sidebarTitleQuery() : QString(), store.sidebarOrder(),
        store.routines(), nowMs);
}

QStringList archivedKeys(const SidebarLayout &layout, const QString &entryID, bool isFirst)
{
    QStringList keys = SidebarRows::archivedOpenKeys(layout);
    for (QString &key : keys)
        key = SidebarCollapse::scoped(key, entryID, isFirst);
    return keys;
}

bool isArchivedSectionOpen(const QStringList &archivedKeys, const QSet<QString> &collapsed)
{
    // all_of is true for an empty list, so the emptiness test keeps a server without archived
    // sessions from counting as open.
    return !archivedKeys.isEmpty() && std::all_of(archivedKeys.cbegin(), archivedKeys.cend(), [&](const QString &k) {
        return collapsed.contains(k);
    });
}

void toggleArchivedSections(const QStringList &archivedKeys, SidebarFoldStore &folds, bool animated)
{
    folds.setKeys(SidebarCollapse::togglingArchived(folds.keys(), archivedKeys), animated);
}

} // namespace halvery::SidebarCommands
