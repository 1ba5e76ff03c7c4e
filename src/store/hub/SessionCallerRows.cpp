/*
 * Builds the rows by joining the hub's connections with the target server's peer state.
 */
#include "store/hub/SessionCallerRows.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"

namespace halvery {

QList<SessionCallerRow> sessionCallerRows(ServerHub &hub, const QString &targetEntryID)
{
    ServerConnection *target = nullptr;
    for (ServerConnection *c : hub.connections()) {
        if (c->entry().id == targetEntryID)
            target = c;
    }
    if (!target)
        return {};
    const auto &states = hub.peers().peerStates();
    const auto mine = states.constFind(targetEntryID);
    QList<SessionCallerRow> rows;
    for (ServerConnection *c : hub.connections()) {
        if (c == target || !c->entry().serverID || c->isDemo())
            continue;
        SessionCallerRow row { c->entry().id, c->displayName() };
        // Without peer state for the target the switch shows off.
        if (mine != states.cend()) {
            for (const PeersView::Inbound &in : mine->inbound) {
                // The first inbound entry with this server's id decides: it is on only with a
                // fingerprint and no refusal.
                if (in.serverID == *c->entry().serverID) {
                    row.isOn = in.fingerprint.has_value() && !in.refused;
                    break;
                }
            }
        }
        // Peer state is needed for both ends. If only the caller's is absent, the row may show on
        // and still be disabled.
        if (mine == states.cend() || !states.contains(c->entry().id)) {
            row.caption = QStringLiteral("Connect both servers to change this.");
        } else if (hub.peers().peerSkipReason(c->entry().id, targetEntryID)) {
            row.caption = QStringLiteral("Not reachable from %1: turn on Tailscale on this computer.").arg(c->displayName());
        } else {
            // A read-only target disables the switch without a caption.
            row.isEnabled = !target->store().isReadOnly();
        }
        rows.append(row);
    }
    return rows;
}

} // namespace halvery
