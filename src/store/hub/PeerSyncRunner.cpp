/*
 * Drives the plan against the real servers. syncPeers() is the one entrance to runPeerSync() and
 * lets a single pass run at a time, with m_syncing and m_queued as its state; setSessionCaller()
 * sends its own request first and then goes the same way. A pass works on snapshots from the host
 * and looks servers up again before it contacts them for a grant or a write. The setters at the
 * end publish results through signals.
 */
#include "store/hub/PeerSyncRunner.h"

#include "net/ServerEntry.h"
#include "store/hub/TailnetAddress.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcPeers, "io.corbelt.quorvane.peers")

// The token a grant returned, by target and caller server id.
struct GrantedTokenKey
{
    // Both are server ids, not the entry ids that the actions carry as targetID and callerID.
    QString target;
    QString caller;
    bool operator==(const GrantedTokenKey &) const = default;
};
size_t qHash(const GrantedTokenKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.target, key.caller);
}
} // namespace

// `host` is kept by reference and must outlive the runner.
PeerSyncRunner::PeerSyncRunner(PeerSyncHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

std::optional<PeerSkipReason> PeerSyncRunner::peerSkipReason(const QString &caller, const QString &target) const
{
    const auto it = m_peerSkips.constFind(PeerSkipKey { caller, target });
    if (it == m_peerSkips.constEnd())
        return std::nullopt;
    return *it;
}

// Takes a new snapshot from the host at each call, so after a wait it finds a server's present
// address, or nothing when the server was removed.
std::optional<PeerSyncServer> PeerSyncRunner::server(const QString &entryID) const
{
    for (const PeerSyncServer &s : m_host.peerServers()) {
        if (s.entryID == entryID)
            return s;
    }
    return std::nullopt;
}

QCoro::Task<void> PeerSyncRunner::syncPeers()
{
    // Three calls during one pass set the flag once, and the loop below runs once more, not three
    // times.
    if (m_syncing) {
        setQueued(true);
        co_return;
    }
    // The runner can be deleted while the pass waits; the pointer then turns null and no member
    // may be touched.
    QPointer<PeerSyncRunner> self(this);
    setSyncing(true);
    do {
        // Cleared before the pass, not after it, or a request made during the pass would be lost.
        setQueued(false);
        co_await runPeerSync();
        if (!self)
            co_return;
    } while (m_queued);
    setSyncing(false);
}

QCoro::Task<std::optional<QUrl>> PeerSyncRunner::outboundURL(PeerSyncServer server)
{
    if (server.hasRelay)
        co_return std::nullopt;
    if (!TailnetAddress::isLoopback(server.url))
        co_return server.url;

    const std::optional<QString> own
        = server.hostName && !server.hostName->isEmpty() ? server.hostName : std::optional<QString>();
    // A loopback address only helps peers on the same machine, and equal host names are taken as
    // the sign of that. Own name "a" with others named "a" keeps the URL; "a" beside "b", or no
    // own name beside a known one, leads to the tailnet query. With no name known anywhere the URL
    // stays.
    bool allSame = true;
    bool anyName = own.has_value();
    const QList<PeerSyncServer> others = m_host.peerServers();
    for (const PeerSyncServer &other : others) {
        if (other.entryID == server.entryID || other.isDemo || !other.hostName || other.hostName->isEmpty())
            continue;
        anyName = true;
        if (!own || *other.hostName != *own)
            allSame = false;
    }
    if (!anyName || (own && allSame))
        co_return server.url;

    try {
        const TailnetEndpoint endpoint = co_await m_host.tailscaleStatus(server.entryID);
        if (!endpoint.dnsName)
            co_return std::nullopt;
        const auto url = urlFromString(QStringLiteral("https://%1:%2").arg(*endpoint.dnsName).arg(endpoint.port));
        co_return url;
    } catch (...) {
        // A failed query counts as no address, which the plan can turn into a NotReachable skip.
        co_return std::nullopt;
    }
}

QCoro::Task<void> PeerSyncRunner::setSessionCaller(QString callerID, bool allowed, QString targetID)
{
    const auto target = server(targetID);
    const auto caller = server(callerID);
    if (!target || !caller || !caller->serverID)
        co_return;
    QPointer<PeerSyncRunner> self(this);
    const std::shared_ptr<PeersAPI> client = m_host.makePeersClient(target->url);
    std::exception_ptr failure;
    try {
        if (allowed) {
            const QString token = co_await client->grantPeer(*caller->serverID, caller->displayName);
            // The token is dropped; the sync that follows plans a grant of its own when the
            // fingerprints do not match.
            Q_UNUSED(token)
        } else {
            const PeersView view = co_await client->refusePeer(*caller->serverID, caller->displayName);
            if (self)
                storePeerState(targetID, view);
        }
    } catch (...) {
        // co_await is not allowed in a catch handler, so the error is carried out to the code
        // after it.
        failure = std::current_exception();
    }
    if (failure) {
        qCInfo(lcPeers, "Session caller on %s: %s", qUtf8Printable(target->displayName),
            qUtf8Printable(describePeerError(failure)));
    }
    // When a pass is already running this only queues one, and the call ends before that pass is
    // done.
    if (self)
        co_await syncPeers();
}

QCoro::Task<void> PeerSyncRunner::runPeerSync()
{
    QPointer<PeerSyncRunner> self(this);

    // 1. Entries, offline servers included.
    QList<PeerSyncEntry> entries;
    const QList<PeerSyncServer> listed = m_host.peerServers();
    for (const PeerSyncServer &s : listed) {
        if (s.isDemo)
            continue;
        const std::optional<QUrl> outbound = co_await outboundURL(s);
        if (!self)
            co_return;
        PeerSyncEntry entry;
        entry.id = s.entryID;
        entry.serverID = s.serverID;
        entry.name = s.displayName;
        entry.outboundURL = outbound;
        entry.hostName = s.hostName;
        entries.append(entry);
    }

    // 2. Views of the online servers.
    QHash<QString, PeersView> views;
    // Asked again, as the list may have changed during the waits above. The two snapshots need not
    // agree: a server that lacks an entry or a view is neither caller nor target in plan().
    const QList<PeerSyncServer> readable = m_host.peerServers();
    for (const PeerSyncServer &s : readable) {
        if (s.isDemo || !s.isOnline)
            continue;
        const std::shared_ptr<PeersAPI> client = m_host.makePeersClient(s.url);
        std::exception_ptr failure;
        try {
            const PeersView view = co_await client->peers();
            views.insert(s.entryID, view);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // Without a view this server takes no part in the plan, and the others keep their entries
        // for its id.
        if (failure) {
            qCInfo(lcPeers, "Peer list of %s: %s", qUtf8Printable(s.displayName),
                qUtf8Printable(describePeerError(failure)));
        }
    }

    // 3. Plan.
    setPeerStates(views);
    const QList<PeerSyncAction> plan = PeerSync::plan(entries, views);
    setPeerSkips(PeerSync::skipReasons(plan));
    QHash<GrantedTokenKey, QString> granted;

    // 4. Grants.
    for (const PeerSyncAction &action : plan) {
        const auto *grant = std::get_if<PeerSyncAction::Grant>(&action.value);
        if (!grant)
            continue;
        // Looked up by entry id again, since the server may have been removed or given another URL
        // since the plan.
        const auto target = server(grant->targetID);
        if (!target || !target->serverID)
            continue;
        const std::shared_ptr<PeersAPI> client = m_host.makePeersClient(target->url);
        std::exception_ptr failure;
        try {
            const QString token = co_await client->grantPeer(grant->callerServerID, grant->callerName);
            GrantedTokenKey key;
            key.target = *target->serverID;
            key.caller = grant->callerServerID;
            granted.insert(key, token);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            qCInfo(lcPeers, "Peer grant on %s: %s", qUtf8Printable(target->displayName),
                qUtf8Printable(describePeerError(failure)));
        }
    }

    // 5. Writes, with the placeholders replaced by the granted tokens.
    for (const PeerSyncAction &action : plan) {
        const auto *write = std::get_if<PeerSyncAction::SetPeers>(&action.value);
        if (!write)
            continue;
        const auto caller = server(write->callerID);
        if (!caller || !caller->serverID)
            continue;
        PeersPutBody body;
        body.ownName = write->body.ownName;
        for (const PeersPutBody::Outbound &entry : write->body.outbound) {
            if (entry.token == QString::fromLatin1(PeerSync::kTokenPlaceholder)) {
                GrantedTokenKey key;
                key.target = entry.serverID;
                key.caller = *caller->serverID;
                const auto it = granted.constFind(key);
                // Without a token the entry is left out: for a planned list [B, C with
                // placeholder] and a failed grant on C, only [B] is written. A later pass that
                // finds no entry for C can plan the grant again.
                if (it == granted.constEnd())
                    continue;
                PeersPutBody::Outbound filled = entry;
                filled.token = *it;
                body.outbound.append(filled);
            } else {
                body.outbound.append(entry);
            }
        }
        const std::shared_ptr<PeersAPI> client = m_host.makePeersClient(caller->url);
        std::exception_ptr failure;
        std::optional<PeersView> answer;
        try {
            answer = co_await client->setPeers(body);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (answer)
            storePeerState(caller->entryID, *answer);
        if (failure) {
            qCInfo(lcPeers, "Peer list on %s: %s", qUtf8Printable(caller->displayName),
                qUtf8Printable(describePeerError(failure)));
        }
    }

    // 6. Read again.
    const QList<PeerSyncServer> reread = m_host.peerServers();
    // Grants and writes can change lists that step 2 read before them, such as a target's inbound
    // list.
    for (const PeerSyncServer &s : reread) {
        if (s.isDemo || !s.isOnline)
            continue;
        const std::shared_ptr<PeersAPI> client = m_host.makePeersClient(s.url);
        std::optional<PeersView> view;
        try {
            view = co_await client->peers();
        } catch (...) {
        }
        if (!self)
            co_return;
        if (view)
            storePeerState(s.entryID, *view);
    }
}

void PeerSyncRunner::setPeerStates(const QHash<QString, PeersView> &states)
{
    // The map is replaced whole, so a server whose list was not read in this pass drops out.
    if (states == m_peerStates)
        return;
    m_peerStates = states;
    Q_EMIT peerStatesChanged();
}

void PeerSyncRunner::storePeerState(const QString &entryID, const PeersView &view)
{
    // Notifies even when the view is equal, unlike the setters that compare first.
    m_peerStates.insert(entryID, view);
    Q_EMIT peerStatesChanged();
}

void PeerSyncRunner::setPeerSkips(const QHash<PeerSkipKey, PeerSkipReason> &skips)
{
    if (skips == m_peerSkips)
        return;
    m_peerSkips = skips;
    Q_EMIT peerSkipsChanged();
}

void PeerSyncRunner::setSyncing(bool syncing)
{
    if (syncing == m_syncing)
        return;
    m_syncing = syncing;
    Q_EMIT peersSyncingChanged(syncing);
}

void PeerSyncRunner::setQueued(bool queued)
{
    // Repeated requests during a pass emit one signal only.
    if (queued == m_queued)
        return;
    m_queued = queued;
    Q_EMIT peersSyncQueuedChanged(queued);
}

} // namespace halvery
