/*
 * Turns the sidebar of every connection into one flat list of session keys and moves a window's
 * selection along it. stepSidebarSelection() takes the keys from sidebarVisibleKeys(), drops those
 * other windows show, lets KeyboardStops choose the neighbour and selects it through the store of
 * its server. partition() stands apart and uses none of this.
 */
#include "store/sidebar/SidebarStepping.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/shell/KeyboardStops.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/SidebarRows.h"

namespace halvery::SidebarStepping {

QList<SessionKey> sidebarVisibleKeys(
    const QList<ServerConnection *> &connections, const QString &query, const QSet<QString> &collapsed)
{
    QList<SessionKey> keys;
    for (qsizetype i = 0; i < connections.size(); ++i) {
        const ServerConnection *c = connections[i];
        const QString &entryID = c->entry().id;
        if (collapsed.contains(SidebarCollapse::kServer + entryID))
            continue;
        const AppStore &store = c->store();
        const SidebarLayout layout(
            store.sessions(), query, store.sidebarOrder(), store.routines(), store.clock().nowMs());
        // The first connection uses the fold keys as they are; the later ones need their entry id
        // taken off before SidebarRows can match them. The server key above is looked up in the
        // full set for every connection.
        const QSet<QString> folds = i == 0 ? collapsed : SidebarCollapse::unprefixed(collapsed, entryID);
        // No session is kept here, so a closed list gives no keys.
        for (const QString &id : SidebarRows::visibleSessionIDs(layout, folds, std::nullopt))
            keys.append({ entryID, id });
    }
    return keys;
}

std::optional<SessionKey> stepSidebarSelection(const QList<ServerConnection *> &connections, ShellState &window,
    int offset, const QSet<QString> &collapsed, bool wrapping)
{
    const std::optional<SessionKey> current = window.selectedKey();
    QHash<QString, ServerConnection *> byID;
    for (ServerConnection *c : connections)
        byID.insert(c->entry().id, c);
    QHash<QString, QSet<QString>> shownElsewhere;
    QList<SessionKey> candidates;
    for (const SessionKey &key : sidebarVisibleKeys(connections, window.sidebarTitleQuery(), collapsed)) {
        // Tested before the check for other windows, so the current session stays in the list as
        // the point to step from even if another window shows it too.
        if (current && key == *current) {
            candidates.append(key);
            continue;
        }
        ServerConnection *c = byID.value(key.server);
        if (!c)
            continue;
        // The ids are fetched once per server and step, then reused for its remaining keys.
        auto shown = shownElsewhere.find(key.server);
        if (shown == shownElsewhere.end())
            shown = shownElsewhere.insert(key.server, c->store().windows().shownSessionIDs(key.server, &window));
        if (!shown->contains(key.session))
            candidates.append(key);
    }
    const std::optional<SessionKey> next = KeyboardStops::neighbour(current, candidates, offset, wrapping);
    if (next) {
        if (ServerConnection *c = byID.value(next->server))
            c->store().select(next->session, window);
    }
    return next;
}

// Only the ended status counts, so a finished session that has not ended lands in `live`.
Partition partition(const QList<SessionInfo> &sessions)
{
    Partition out;
    for (const SessionInfo &s : sessions)
        (s.status == SessionStatus::ended ? out.ended : out.live).append(s);
    return out;
}

} // namespace halvery::SidebarStepping
