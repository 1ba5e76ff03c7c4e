#pragma once

// The app's single owner of its server connections. It loads the server
// list, builds one connection stack per entry through the injected factory
// (index 0 is the first server), installs its hooks in every store, gives
// every non-demo connection a waiting-session notifier and starts
// everything in list order. Afterwards it is the only place where servers are
// added, given a new address or name, re-paired through the relay, removed
// or rebuilt; it writes the list back after every such change. It also keeps
// the notification rules, the push test and the report consent in step
// across all servers, and runs peer sync between them.
//
// Main thread only. No operation reports an error; an entry id that names no
// server is ignored.

#include "net/api/PeersAPI.h"
#include "net/relay/RelayRoute.h"
#include "store/app/PushTestOutcome.h"
#include "store/hub/ConnectionFactory.h"
#include "store/hub/PeerSyncRunner.h"
#include "store/pairing/PairingModel.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvery {

class AppIconBadge;
class Clock;
class DefaultsStore;
class SidebarFoldStore;
class EmbeddedServerIdentity;
class KeychainTokenStore;
class Preferences;
class RelayChannels;
class RelayKeyStorage;
class SecretStore;
class ServerConnection;
class SummingAppIconBadge;
class WaitingNotificationCenter;
class WaitingNotifier;
class WindowRegistry;
struct PushRules;
struct ServerHello;
struct SessionInfo;

// Told the entries whenever the list is saved (push payload keys of relay servers).
class PushKeySync
{
public:
    virtual ~PushKeySync() = default;
    virtual void sync(const QList<ServerEntry> &entries) = 0;
};

// How the first-run checklist and the privacy settings reach the consent.
class ShareDiagnosticsConsent
{
public:
    virtual ~ShareDiagnosticsConsent() = default;
    [[nodiscard]] virtual bool shareDiagnostics() const = 0;
    [[nodiscard]] virtual bool hasAnsweredShareDiagnostics() const = 0;
    virtual void answerShareDiagnostics(bool enabled) = 0;
};

class ServerHub : public QObject, public PeerSyncHost, public ShareDiagnosticsConsent
{
    Q_OBJECT
public:
    using MakePeersClient = std::function<std::shared_ptr<PeersAPI>(const QUrl &)>;

    // What the hub is built with. The references must outlive the hub.
    struct Setup
    {
        DefaultsStore *defaults = nullptr; // server list, consent, sidebar keys
        Preferences *preferences = nullptr; // notification rules (the stores read them here)
        WindowRegistry *windows = nullptr;
        ConnectionFactory makeConnection;
        KeychainTokenStore *deviceTokens = nullptr;
        RelayKeyStorage *relayKeys = nullptr;
        RelayChannels *relayChannels = nullptr; // optional: channels to drop
        PushKeySync *pushKeySync = nullptr; // optional
        MakePeersClient makeClient; // none: defaultPeersClient over `secrets`
        SecretStore *secrets = nullptr; // for the default peers client
        std::shared_ptr<AppIconBadge> badge; // none: the system badge
        WaitingNotificationCenter *center = nullptr; // none: the system center
        std::function<bool()> isAppActive;
        Clock *clock = nullptr; // none: the system clock
        EmbeddedServerIdentity *identity = nullptr; // none: the shared one
    };

    explicit ServerHub(Setup setup, QObject *parent = nullptr);
    ~ServerHub() override;

    static constexpr qint64 kPushTestTimeoutMs = 10'000;
    static inline const QString kShareDiagnosticsKey = QStringLiteral("shareDiagnostics");
    static inline const QString kShareDiagnosticsChangedAtKey = QStringLiteral("shareDiagnosticsChangedAt");
    static inline const QString kShareDiagnosticsAnsweredKey = QStringLiteral("shareDiagnosticsAnswered");
    static inline const QString kSidebarCollapsedKey = QStringLiteral("sidebarCollapsedSections");

    // The app's fold state of the sidebar, over the hub's defaults.
    [[nodiscard]] SidebarFoldStore &sidebarFolds() const { return *m_folds; }

    // Every hub alive now (the app has one); the default peers client searches it.
    [[nodiscard]] static QList<ServerHub *> liveHubs();

    // ------------------------------------------------------------ connections
    [[nodiscard]] QList<ServerConnection *> connections() const;
    [[nodiscard]] ServerConnection *connection(const QString &entryID) const;
    [[nodiscard]] int indexOf(const ServerConnection *connection) const;

    ServerConnection *add(const QString &name, const QUrl &url);
    // Pairing through the relay: the same room again replaces its server in
    // place; a lone placeholder is replaced at index 0; otherwise appended.
    // Asynchronous only for the device-token read of the placeholder test.
    QCoro::Task<ServerConnection *> addRelay(QString name, RelayRoute route);
    void setURL(const QString &entryID, const QUrl &url);
    void rename(const QString &entryID, const QString &name);
    void remove(const QString &entryID);
    ServerConnection *replace(int index, const ServerEntry &entry);
    void save();
    // Tears everything down and builds the list again; nothing is started.
    void removeAllAndRebuild();
    // Starts every store and notifier in list order (repeated starts do nothing).
    void startAll();

    [[nodiscard]] std::optional<QString> lastUsedEntryID() const;
    // Records the server a session was last started on.
    void setLastUsedEntryID(const QString &entryID);
    [[nodiscard]] bool anyServerCanPush() const;
    // No relay route, no server id and no usable device token for its URL.
    QCoro::Task<bool> isPlaceholder(ServerEntry entry) const;

    // ------------------------------------------------------------ hooks and notifiers
    void installHelloHook(ServerConnection &connection);
    void installNewSessionHook(ServerConnection &connection);
    void installShareDiagnosticsHook(ServerConnection &connection);
    void attachNotifiers();
    [[nodiscard]] std::unique_ptr<WaitingNotifier> makeNotifier(ServerConnection &connection);
    [[nodiscard]] std::optional<QString> resolveEntry(
        const std::optional<QString> &entryID, const std::optional<QString> &serverID) const;
    [[nodiscard]] SummingAppIconBadge &badge() const { return *m_badge; }
    // The share of the badge that one server's notifier writes.
    [[nodiscard]] std::shared_ptr<AppIconBadge> badgePart(const QString &entryID) const;

    // ------------------------------------------------------------ consent
    bool shareDiagnostics() const override { return m_shareDiagnostics; }
    [[nodiscard]] double shareDiagnosticsChangedAt() const { return m_shareDiagnosticsChangedAt; }
    bool hasAnsweredShareDiagnostics() const override { return m_hasAnsweredShareDiagnostics; }
    void answerShareDiagnostics(bool enabled) override;
    void setShareDiagnostics(bool enabled);
    void reconcileShareDiagnostics(ServerConnection &connection, bool enabled, qint64 changedAt);
    std::function<void(bool)> onShareDiagnosticsChange;

    // ------------------------------------------------------------ notification rules and push test
    void setNotificationRules(const PushRules &rules);
    // The stored rules (the defaults when the hub has no preferences).
    [[nodiscard]] PushRules notificationRules() const;
    [[nodiscard]] qint64 notificationRulesRevision() const { return m_notificationRulesRevision; }
    QCoro::Task<PushTestOutcome> sendPushTest(qint64 timeoutMs = kPushTestTimeoutMs);
    struct PushTestRecord
    {
        PushTestOutcome outcome;
        double atMs = 0;
    };
    [[nodiscard]] const std::optional<PushTestRecord> &lastPushTest() const { return m_lastPushTest; }

    // ------------------------------------------------------------ peers
    [[nodiscard]] PeerSyncRunner &peers() { return *m_peers; }
    QCoro::Task<void> syncPeers();
    QCoro::Task<void> setSessionCaller(QString callerID, bool allowed, QString targetID);
    // Peer sync started and not awaited (a main-thread task holding the hub).
    void startPeerSync();
    [[nodiscard]] qint64 peerSyncStarts() const { return m_peerSyncStarts; }

    // PeerSyncHost
    QList<PeerSyncServer> peerServers() const override;
    std::shared_ptr<PeersAPI> makePeersClient(const QUrl &url) override;
    QCoro::Task<TailnetEndpoint> tailscaleStatus(QString entryID) override;

    // The default peers client: the own client of a known server (same
    // device-token account), else a direct client with the default hooks.
    [[nodiscard]] static MakePeersClient defaultPeersClient(SecretStore &secrets);

    // ------------------------------------------------------------ pairing
    // The HTTP client of the first connection, across live hubs, whose entry
    // URL has the URL's device-token account; none when no hub has one. The
    // pairing models' MakeAPI asks this first.
    [[nodiscard]] static std::shared_ptr<PairingAPI> knownPairingClient(const QUrl &url);
    // What relay pairing needs, adding the paired server through this hub's
    // addRelay (nothing is added once the hub is gone).
    [[nodiscard]] PairingModel::RelayPairingContext relayPairingContext(
        RelayChannels &channels, KeychainTokenStore tokens, Clock &clock);
    // The same over the hub's own channels, device tokens and clock; none
    // when the hub was set up without channels or tokens.
    [[nodiscard]] std::optional<PairingModel::RelayPairingContext> ownRelayPairingContext();

Q_SIGNALS:
    void connectionsChanged();
    void shareDiagnosticsChanged(bool enabled);
    void shareDiagnosticsChangedAtChanged(double changedAt);
    void hasAnsweredShareDiagnosticsChanged(bool answered);
    void notificationRulesRevisionChanged(qint64 revision);
    void lastPushTestChanged();

private:
    std::unique_ptr<ServerConnection> make(const ServerEntry &entry, bool isFirst);
    void installHooks(ServerConnection &connection);
    void bringUp(ServerConnection &connection);
    void tearDown(std::unique_ptr<ServerConnection> connection);
    void watchLocalServer(ServerConnection &connection);
    void storeShareDiagnostics();
    void setShareDiagnosticsValues(bool enabled, double changedAt);
    void raiseNotificationRulesRevision();
    void setLastPushTest(const PushTestOutcome &outcome);
    [[nodiscard]] int indexOfEntry(const QString &entryID) const;
    void forgetRelayServer(const ServerEntry &entry);

    Setup m_setup;
    Clock *m_clock;
    EmbeddedServerIdentity *m_identity;
    std::shared_ptr<SummingAppIconBadge> m_badge;
    std::vector<std::unique_ptr<ServerConnection>> m_connections;
    // Torn down and waiting for their deferred deletion; the hub deletes
    // what is left when it goes, while the services they use still exist.
    QList<QPointer<ServerConnection>> m_retired;
    std::unique_ptr<PeerSyncRunner> m_peers;
    std::unique_ptr<SidebarFoldStore> m_folds;
    bool m_shareDiagnostics = false;
    double m_shareDiagnosticsChangedAt = 0;
    bool m_hasAnsweredShareDiagnostics = false;
    qint64 m_notificationRulesRevision = 0;
    std::optional<PushTestRecord> m_lastPushTest;
    qint64 m_peerSyncStarts = 0;
};

} // namespace halvery
