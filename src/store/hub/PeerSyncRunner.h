#pragma once

// Keeps the peer lists of all configured servers in step: each pass reads
// every online server's lists, plans, asks targets for grants, writes the
// changed outbound lists with the granted tokens filled in, and reads the
// lists again. Requests made while a pass runs give exactly one more pass.
// Tokens live only inside a pass; they are never stored, published or logged.

#include "net/api/PeersAPI.h"
#include "store/hub/PeerSync.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <memory>

namespace halvery {

// One connection of the hub as peer sync sees it at one moment.
struct PeerSyncServer
{
    QString entryID;
    std::optional<QString> serverID;
    QUrl url;
    bool hasRelay = false;
    QString displayName;
    bool isDemo = false;
    bool isOnline = false;
    std::optional<QString> hostName; // from the latest hello
};

// Where a server is reachable on the user's tailnet.
struct TailnetEndpoint
{
    std::optional<QString> dnsName;
    int port = 0;
};

// What the runner needs of the servers hub.
class PeerSyncHost
{
public:
    virtual ~PeerSyncHost() = default;
    // The hub's connections now, in list order.
    [[nodiscard]] virtual QList<PeerSyncServer> peerServers() const = 0;
    // A client for the peer calls of the server at `url`, asked anew per call.
    [[nodiscard]] virtual std::shared_ptr<PeersAPI> makePeersClient(const QUrl &url) = 0;
    // The server's tailnet status; throws when it cannot be asked.
    virtual QCoro::Task<TailnetEndpoint> tailscaleStatus(QString entryID) = 0;
};

class PeerSyncRunner : public QObject
{
    Q_OBJECT

public:
    explicit PeerSyncRunner(PeerSyncHost &host, QObject *parent = nullptr);

    // Runs passes until no further one was asked for. A call made while a
    // sync runs only asks for one more pass and returns at once.
    QCoro::Task<void> syncPeers();

    // Allows or refuses `callerID` as a session caller of `targetID` (entry
    // ids), then syncs whether the request succeeded or not. A caller without
    // a server id, or an id that names no server, does nothing.
    QCoro::Task<void> setSessionCaller(QString callerID, bool allowed, QString targetID);

    // The address under which `server`'s peers reach it, or nothing.
    QCoro::Task<std::optional<QUrl>> outboundURL(PeerSyncServer server);

    [[nodiscard]] const QHash<QString, PeersView> &peerStates() const { return m_peerStates; }
    [[nodiscard]] const QHash<PeerSkipKey, PeerSkipReason> &peerSkips() const { return m_peerSkips; }
    [[nodiscard]] std::optional<PeerSkipReason> peerSkipReason(const QString &caller, const QString &target) const;
    [[nodiscard]] bool peersSyncing() const { return m_syncing; }
    [[nodiscard]] bool peersSyncQueued() const { return m_queued; }

Q_SIGNALS:
    void peerStatesChanged();
    void peerSkipsChanged();
    void peersSyncingChanged(bool syncing);
    void peersSyncQueuedChanged(bool queued);

private:
    QCoro::Task<void> runPeerSync();
    [[nodiscard]] std::optional<PeerSyncServer> server(const QString &entryID) const;
    void setPeerStates(const QHash<QString, PeersView> &states);
    void storePeerState(const QString &entryID, const PeersView &view);
    void setPeerSkips(const QHash<PeerSkipKey, PeerSkipReason> &skips);
    void setSyncing(bool syncing);
    void setQueued(bool queued);

    PeerSyncHost &m_host;
    QHash<QString, PeersView> m_peerStates;
    QHash<PeerSkipKey, PeerSkipReason> m_peerSkips;
    bool m_syncing = false;
    bool m_queued = false;
};

} // namespace halvery
