/*
 * Works out what must change so that servers which have an id and a view list each other as peers.
 * plan() copies a caller's reported outbound list, edits that copy target by target, partly
 * through set(), and emits it only when the `changed` flag was raised. skipReasons() then picks
 * the pairs that cannot be connected out of the result.
 */
#include "store/hub/PeerSync.h"

#include "net/ServerEntry.h"

#include <QtCore/QSet>

namespace halvery::PeerSync {

void set(const PeersPutBody::Outbound &entry, std::optional<qsizetype> slot, QList<PeersPutBody::Outbound> &list)
{
    // `slot` must index `list` as it is now; a removal since the search would make it stale.
    if (slot)
        list[*slot] = entry;
    else
        list.append(entry);
}

QList<PeerSyncAction> plan(const QList<PeerSyncEntry> &entries, const QHash<QString, PeersView> &views)
{
    // Ids of servers without a view count too, so a caller's entry for a server that could not be
    // read is kept.
    QSet<QString> known;
    for (const PeerSyncEntry &e : entries) {
        if (e.serverID)
            known.insert(*e.serverID);
    }

    // With A and B both reachable and both lists empty, the result is a grant on B for A, a grant
    // on A for B, then a write for each.
    QList<PeerSyncAction> grants, writes, skips;
    for (const PeerSyncEntry &caller : entries) {
        if (!caller.serverID || !views.contains(caller.id))
            continue;
        // On a const QHash operator[] returns a copy; this reference keeps it alive for the loop
        // body, and `existing` below points into it.
        const PeersView &callerView = views[caller.id];

        QList<PeersPutBody::Outbound> put;
        for (const PeersView::Outbound &o : callerView.outbound) {
            if (known.contains(o.serverID))
                put.append({ o.serverID, o.name, o.url, std::nullopt });
        }
        bool changed = put.size() != callerView.outbound.size();

        for (const PeerSyncEntry &target : entries) {
            if (target.id == caller.id || !target.serverID || !views.contains(target.id))
                continue;
            const PeersView &targetView = views[target.id];

            const PeersView::Inbound *inbound = nullptr;
            for (const PeersView::Inbound &i : targetView.inbound) {
                if (i.serverID == *caller.serverID) {
                    inbound = &i;
                    break;
                }
            }
            const PeersView::Outbound *existing = nullptr;
            for (const PeersView::Outbound &o : callerView.outbound) {
                if (o.serverID == *target.serverID) {
                    existing = &o;
                    break;
                }
            }
            // Searched in `put`, as positions can differ from the reported list: with an unknown X
            // dropped from [X, B], B is at 0, not 1.
            std::optional<qsizetype> slot;
            for (qsizetype i = 0; i < put.size(); ++i) {
                if (put[i].serverID == *target.serverID) {
                    slot = i;
                    break;
                }
            }

            // Tested before the address, so a refused pair is neither granted again nor reported
            // as a skip.
            if (inbound && inbound->refused) {
                if (slot) {
                    put.removeAt(*slot);
                    changed = true;
                }
                continue;
            }
            if (!target.outboundURL) {
                skips.append({ PeerSyncAction::Skip { caller.id, target.id, PeerSkipReason::NotReachable } });
                if (slot) {
                    put.removeAt(*slot);
                    changed = true;
                }
                continue;
            }
            PeersPutBody::Outbound desired { *target.serverID, target.name, absoluteString(*target.outboundURL),
                std::nullopt };
            // Both ends must hold the same fingerprint; an entry or inbound fingerprint that is
            // missing leads to a new grant.
            const bool grantValid
                = existing && inbound && inbound->fingerprint && existing->fingerprint == *inbound->fingerprint;
            if (grantValid) {
                if (existing->name == target.name && existing->url == desired.url)
                    continue;
                set(desired, slot, put);
                changed = true;
            } else {
                grants.append({ PeerSyncAction::Grant { target.id, *caller.serverID, caller.name } });
                desired.token = QString::fromLatin1(kTokenPlaceholder);
                set(desired, slot, put);
                changed = true;
            }
        }
        if (changed)
            writes.append({ PeerSyncAction::SetPeers { caller.id, PeersPutBody { caller.name, put } } });
    }
    return grants + writes + skips;
}

QHash<PeerSkipKey, PeerSkipReason> skipReasons(const QList<PeerSyncAction> &plan)
{
    QHash<PeerSkipKey, PeerSkipReason> out;
    for (const PeerSyncAction &action : plan) {
        if (const auto *skip = std::get_if<PeerSyncAction::Skip>(&action.value)) {
            const PeerSkipKey key { skip->callerID, skip->targetID };
            if (!out.contains(key))
                out.insert(key, skip->reason);
        }
    }
    return out;
}

} // namespace halvery::PeerSync
