#pragma once

// Peer sync planning: given the configured servers and the peer lists each
// reachable server reported, decide which grants to ask for, which outbound
// lists to rewrite and which server pairs cannot be connected. Pure: no I/O,
// no clock, no state.

#include "net/api/PeersPutBody.h"
#include "net/api/PeersView.h"

#include <QtCore/QHash>
#include <QtCore/QUrl>

#include <variant>

namespace halvery {

// One configured, non-demo server as the planner sees it.
struct PeerSyncEntry
{
    QString id; // the server list entry's id
    std::optional<QString> serverID; // from the server's hello
    QString name; // display name in this client
    std::optional<QUrl> outboundURL; // where other servers reach it
    std::optional<QString> hostName; // from the latest hello; carried only

    bool operator==(const PeerSyncEntry &) const = default;
};

enum class PeerSkipReason { NotReachable };

struct PeerSkipKey
{
    QString caller; // entry ids
    QString target;
    bool operator==(const PeerSkipKey &) const = default;
};

inline size_t qHash(const PeerSkipKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.caller, key.target);
}

struct PeerSyncAction
{
    // Ask the target to grant the caller.
    struct Grant
    {
        QString targetID;
        QString callerServerID;
        QString callerName;
        bool operator==(const Grant &) const = default;
    };
    // Write this complete outbound list to the caller.
    struct SetPeers
    {
        QString callerID;
        PeersPutBody body;
        bool operator==(const SetPeers &) const = default;
    };
    // This pair cannot be connected.
    struct Skip
    {
        QString callerID;
        QString targetID;
        PeerSkipReason reason = PeerSkipReason::NotReachable;
        bool operator==(const Skip &) const = default;
    };

    std::variant<Grant, SetPeers, Skip> value;
    bool operator==(const PeerSyncAction &) const = default;
};

namespace PeerSync {

// Stands for the token that the planned grant for a pair will return; it is
// replaced before anything is sent.
inline constexpr const char *kTokenPlaceholder = "{{peer-token}}";

// Grants first, then writes, then skips, each in the order found.
[[nodiscard]] QList<PeerSyncAction> plan(const QList<PeerSyncEntry> &entries, const QHash<QString, PeersView> &views);

// Replaces the entry at `slot`, or appends when there is none.
void set(const PeersPutBody::Outbound &entry, std::optional<qsizetype> slot, QList<PeersPutBody::Outbound> &list);

// The skips of a plan as a map (one entry per pair).
[[nodiscard]] QHash<PeerSkipKey, PeerSkipReason> skipReasons(const QList<PeerSyncAction> &plan);

} // namespace PeerSync
} // namespace halvery
