// The controller's construction, the hub it builds and rebuilds, demo
// mode, the store a window works with and notification routing.

#include "store/app/AppController.h"
#include "store/subagents/SubagentFoldedSessions.h"

#include "net/DeviceToken.h"
#include "net/DiskWriter.h"
#include "net/local/EmbeddedServerIdentity.h"
#include "net/push/PushKeyStore.h"
#include "net/push/PushPayload.h"
#include "net/push/RelayStaticKeyLookup.h"
#include "net/relay/RelayChannels.h"
#include "net/relay/RelayKeyStore.h"
#include "net/relay/RelaySocket.h"
#include "platform/SecretStore.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/app/AppStore.h"
#include "store/cache/DraftQuitFlush.h"
#include "store/demo/DemoMode.h"
#include "store/hub/LiveConnectionFactory.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/hub/ServerList.h"
#include "store/hub/WaitingNotifier.h"
#include "store/notify/NotificationRouter.h"
#include "store/notify/PushRegistration.h"
#include "store/notify/PushTransport.h"
#include "store/notify/SecretPushKeySync.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/DefaultsStore.h"
#include "store/shell/WindowRegistry.h"

#include <QtCore/QPointer>

namespace halvery {

// Members are destroyed in reverse order, so the registration goes before the transport it was
// given, and the key sync before the key store and lookup it was built on. Keep a new member below
// whatever it refers to.
struct AppController::Notifications
{
    // The router when none was given.
    std::unique_ptr<NotificationRouter> ownRouter;
    // Push keys of the relay servers, kept in step with the server list.
    std::unique_ptr<PushKeyStore> pushKeys;
    std::unique_ptr<RelayStaticKeyLookup> staticKeys;
    std::unique_ptr<SecretPushKeySync> pushKeySync;
    // Linux has no remote-notification service: registration stays idle.
    std::unique_ptr<PushTransport> ownPushTransport;
    // The transport in use, not owned through this pointer: the one from Services, or
    // ownPushTransport when none was given.
    PushTransport *pushTransport = nullptr;
    std::unique_ptr<PushRegistration> pushRegistration;
};

// Fills the gaps in Services first, with an object the controller owns or one shared by the
// process, so later code dereferences these pointers without a null check. Only then are the key
// stores, channels and push parts built on them. The hub is left to build(), because it has to
// wait for the relay channels.
AppController::AppController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_clock(m_services.clock ? m_services.clock : &Clock::system())
    , m_notifications(std::make_unique<Notifications>())
    , m_windows(std::make_unique<WindowRegistry>())
{
    if (!m_services.defaults) {
        m_ownDefaults = std::make_unique<SettingsDefaultsStore>();
        m_services.defaults = m_ownDefaults.get();
    }
    if (!m_services.preferences)
        m_services.preferences = &AppPreferences::shared()->defaults();
    if (!m_services.secrets) {
        m_ownSecrets = std::make_unique<SystemSecretStore>();
        m_services.secrets = m_ownSecrets.get();
    }
    if (!m_services.identity)
        m_services.identity = &EmbeddedServerIdentity::shared();
    if (!m_services.center)
        m_services.center = &SystemWaitingNotificationCenter::shared();
    if (!m_services.router) {
        m_notifications->ownRouter = std::make_unique<NotificationRouter>();
        m_services.router = m_notifications->ownRouter.get();
    }
    // The token, relay key and push key stores below each read through the secret store, so this
    // must stay after the fallback for secrets.
    m_tokens = std::make_unique<KeychainTokenStore>(*m_services.secrets);
    m_relayKeys = std::make_unique<KeychainRelayKeyStorage>(*m_services.secrets);
    m_relayChannels = std::make_unique<RelayChannels>(*m_relayKeys, QtRelaySocket::factory(*m_clock), *m_clock);
    Notifications &n = *m_notifications;
    n.pushKeys = std::make_unique<KeychainPushKeyStore>(*m_services.secrets);
    n.staticKeys = std::make_unique<RelayKeyStoreLookup>(*m_relayKeys);
    n.pushKeySync = std::make_unique<SecretPushKeySync>(*n.pushKeys, *n.staticKeys);
    if (m_services.pushTransport) {
        n.pushTransport = m_services.pushTransport;
    } else {
        n.ownPushTransport = std::make_unique<LinuxPushTransport>();
        n.pushTransport = n.ownPushTransport.get();
    }
    n.pushRegistration = std::make_unique<PushRegistration>(
        *n.pushTransport, KeychainTokenStore(*m_services.secrets), kPushAppID, m_services.preferences);
    // A file the disk writer could not write is told where errors show.
    QPointer<AppController> self(this);
    // The handler is static to DiskWriter and not tied to this object's life, hence the guarded
    // pointer here and the reset in the destructor.
    DiskWriter::setFailureReport([self](const QString &text) {
        if (self)
            self->reportWriteFailure(text);
    });
}

// Before the hub is built, or with no servers, there is no store to show the text in and the call
// does nothing more.
void AppController::reportWriteFailure(const QString &text)
{
    AppStore *store = selectedStore(m_windows->current());
    if (!store)
        return; // logged by the writer
    store->showError(text);
}

// A router or center given through Services outlives the controller, so the handlers that reach
// into the hub and windows are taken back before those go.
AppController::~AppController()
{
    DiskWriter::setFailureReport({});
    NotificationRouter &router = *m_services.router;
    router.firstEntryID = nullptr;
    router.serverEntryID = nullptr;
    router.setOpenSession(nullptr);
    router.setOpenRoutine(nullptr);
    router.isSessionOnScreen = nullptr;
    // Another delegate may have been set since wireNotifications(); that one is left in place.
    if (m_services.center->delegate() == &router)
        m_services.center->setDelegate(nullptr);
    // The hub's connections go before the registry and the channels they use.
    m_hub.reset();
}

void AppController::holdStartWork()
{
    m_notifications->pushKeySync->hold();
}

void AppController::releaseStartWork()
{
    m_notifications->pushKeySync->release();
}

// Made on the first call and kept until the controller goes, so callers may hold the reference
// that long.
SubagentFoldedSessions &AppController::subagentFolds()
{
    if (!m_subagentFolds)
        m_subagentFolds = std::make_unique<SubagentFoldedSessions>(m_isDemo ? nullptr : m_services.preferences);
    return *m_subagentFolds;
}

QCoro::Task<void> AppController::build()
{
    Q_ASSERT(!m_hub);
    QPointer<AppController> self(this);
    // The live factory is synchronous: it finds a relay server's channel
    // only when it is registered before the hub is made.
    co_await LiveConnectionFactory::prepareRelayChannels(ServerList::saved(*m_services.defaults), *m_relayChannels);
    // The controller can be destroyed while the coroutine waits, so no member may be touched
    // before this check.
    if (!self)
        co_return;
    // The mode is set before makeHub(), since the hub gets its connections from a factory wrapped
    // by the demo switch.
    if (m_services.startsInDemo) {
        DemoMode::setActive(true);
        m_isDemo = true;
        Q_EMIT isDemoChanged(true);
    }
    makeHub();
    if (m_services.installsQuitFlush) {
        // The stores are collected when the flush asks for them, so servers added after this point
        // are included. A hub that is already gone gives an empty list.
        QPointer<ServerHub> hub(m_hub.get());
        DraftQuitFlush::install([hub] {
            QList<DraftFlushTarget *> stores;
            if (hub) {
                for (ServerConnection *connection : hub->connections())
                    stores.append(&connection->store());
            }
            return stores;
        });
    }
    // An opener installed before build() is kept. The default looks at once and then retries up to
    // 100 times, 100 ms apart, which makes the 10 s limit.
    if (!sessionLinkOpener)
        sessionLinkOpener = [this](const QString &id) { openSessionByID(id, 100); };
    // Needs the hub, as it attaches the push registration to it. Listeners hear of the hub only
    // once the routing is in place.
    wireNotifications();
    Q_EMIT hubChanged();
}

// Gathers the services for the live connection factory and for the hub itself. Both get the same
// secrets, clock, identity and relay channels, so a connection works with the same objects as the
// hub that holds it.
void AppController::makeHub()
{
    LiveConnectionServices live;
    live.secrets = m_services.secrets;
    live.preferences = m_services.preferences;
    live.relayChannels = m_relayChannels.get();
    live.clock = m_clock;
    live.identity = m_services.identity;
    live.snapshotDirectory = m_services.snapshotDirectory;

    ServerHub::Setup setup;
    setup.defaults = m_services.defaults;
    setup.preferences = m_services.preferences;
    setup.windows = m_windows.get();
    // The live bundle is moved into the factory here; set its fields above this line, not below.
    setup.makeConnection = DemoMode::factory(
        LiveConnectionFactory::factory(std::move(live)), m_services.demoFixtures, m_services.demoDefaults, *m_clock);
    setup.deviceTokens = m_tokens.get();
    setup.relayKeys = m_relayKeys.get();
    setup.relayChannels = m_relayChannels.get();
    setup.secrets = m_services.secrets;
    // Push keys open the pushes the desktop's service delivers: without
    // one, nothing asks the keyring for them.
    if (m_notifications->pushTransport->status() != PushTransport::Status::unavailable)
        setup.pushKeySync = m_notifications->pushKeySync.get();
    setup.badge = m_services.badge;
    setup.center = m_services.center;
    setup.isAppActive = m_services.isAppActive ? m_services.isAppActive : [] { return false; };
    setup.clock = m_clock;
    setup.identity = m_services.identity;
    m_hub = std::make_unique<ServerHub>(std::move(setup));
    // Connections made while the hub was being constructed came before this signal was connected,
    // so watchStores() is also called once directly.
    connect(m_hub.get(), &ServerHub::connectionsChanged, this, &AppController::watchStores);
    watchStores();
}

// ---------------------------------------------------------------- windows and stores

ServerConnection *AppController::connection(const QString &entryID) const
{
    return m_hub ? m_hub->connection(entryID) : nullptr;
}

AppStore *AppController::selectedStore(const ShellState *shell) const
{
    if (!m_hub)
        return nullptr;
    if (shell && shell->selectedServerID()) {
        if (ServerConnection *c = m_hub->connection(*shell->selectedServerID()))
            return &c->store();
    }
    // Also reached when the window's selected server is no longer in the hub, so a stale selection
    // falls back to the first server.
    const QList<ServerConnection *> connections = m_hub->connections();
    return connections.isEmpty() ? nullptr : &connections.first()->store();
}

bool AppController::handleNavigationButton(NavigationDirection direction, const QObject *window)
{
    if (!m_hub)
        return false;
    ShellState *target = nullptr;
    for (ShellState *shell : m_windows->windows()) {
        if (shell->hostWindow.data() == window) {
            target = shell;
            break;
        }
    }
    // A window that matches no registered shell falls back to the current one.
    if (!target)
        target = m_windows->current();
    if (!target)
        return false;
    // With no step to take in that direction the press counts as not handled, and the result is
    // false.
    const bool can = target->canNavigate(direction, *m_hub);
    if (can)
        target->navigate(direction, *m_hub);
    return can;
}

// ---------------------------------------------------------------- demo mode

void AppController::setDemo(bool on)
{
    // Does nothing before build() has made the hub, or when the mode is already the wanted one, so
    // a repeated call causes no rebuild.
    if (on == m_isDemo || !m_hub)
        return;
    // Selections are cleared through the stores while the old connections still exist; after the
    // rebuild below those stores can no longer be asked.
    for (ShellState *shell : m_windows->windows()) {
        AppStore *store = nullptr;
        if (shell->selectedID()) {
            const std::optional<QString> server
                = shell->selectedServerID() ? shell->selectedServerID() : shell->defaultServerID();
            if (server) {
                if (ServerConnection *c = m_hub->connection(*server))
                    store = &c->store();
            }
        }
        // No selection, or a server the hub does not know: the first server's store clears the
        // window instead. Without servers the window is left as it is.
        if (!store)
            store = selectedStore(nullptr);
        if (store)
            store->select(std::nullopt, *shell);
    }
    // Both flags change before the rebuild, because the new connections are made according to the
    // mode.
    DemoMode::setActive(on);
    m_isDemo = on;
    Q_EMIT isDemoChanged(on);
    m_hub->removeAllAndRebuild();
    wireNotifications();
    m_hub->startAll();
    Q_EMIT hubChanged();
}

// ---------------------------------------------------------------- pane memory

void AppController::watchStores()
{
    for (ServerConnection *c : m_hub->connections()) {
        // This runs again on every change of the connections. Without the disconnect, a store that
        // stays through three changes would hold four connections and call the handler four times.
        disconnect(&c->store(), &AppStore::changed, this, nullptr);
        connect(&c->store(), &AppStore::changed, this, [this](AppStore::Field field) {
            // One pending prune serves every store: five id changes before the event loop runs
            // again lead to a single pass.
            if (field != AppStore::Field::sessionIDs || m_prunePending)
                return;
            // After the store has finished applying the list: a first full
            // list marks itself applied only after its ids changed.
            m_prunePending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the pass, so a change that arrives during pruning queues
                    // another one.
                    m_prunePending = false;
                    prunePaneMemory();
                },
                Qt::QueuedConnection);
        });
    }
}

void AppController::prunePaneMemory()
{
    // The memory is app-wide and keyed by session id alone: prune only with
    // every server's ids, once each server has sent its whole list, and
    // never while the demo's sample sessions stand in for a server.
    QSet<QString> keeping;
    // A single server that is not ready stops the whole pass. With A listing s1 and s2 while B has
    // sent no list, nothing is pruned; once B lists s3, the ids kept are s1, s2 and s3.
    for (ServerConnection *c : m_hub->connections()) {
        if (c->isDemo() || !c->store().serverListApplied())
            return;
        for (const QString &id : c->store().sessionIDs())
            keeping.insert(id);
    }
    // Without connections the loop above returns nothing and the set stays empty; pruning with it
    // would forget the panes of every session.
    if (m_hub->connections().isEmpty())
        return;
    PaneModeMemory::forApp().prune(keeping);
    // The folded subagent strips are app-wide too: the same union prunes them.
    subagentFolds().prune(keeping);
}

// ---------------------------------------------------------------- notifications

void AppController::wireNotifications()
{
    // Runs after the first build and again after each demo switch. The handlers look up the hub
    // and its connections when called, so they follow a rebuild, and the guarded pointer covers a
    // router that outlives the controller.
    NotificationRouter &router = *m_services.router;
    m_services.center->setDelegate(&router);
    QPointer<AppController> self(this);
    router.firstEntryID = [self]() -> std::optional<QString> {
        if (!self || !self->m_hub || self->m_hub->connections().isEmpty())
            return std::nullopt;
        return self->m_hub->connections().first()->entry().id;
    };
    router.serverEntryID = [self](const QString &serverID) -> std::optional<QString> {
        if (!self || !self->m_hub)
            return std::nullopt;
        // If two entries carry the same server id, the first in the hub's order is taken.
        for (ServerConnection *c : self->m_hub->connections()) {
            if (c->entry().serverID == serverID)
                return c->entry().id;
        }
        return std::nullopt;
    };
    // Assigning a handler delivers a click held until now.
    router.setOpenSession([self](const SessionKey &key) {
        if (!self)
            return;
        // A key whose server is not in the hub is not routed, but the click still opens a main
        // window.
        if (ServerConnection *c = self->connection(key.server))
            self->m_windows->route(key, c->store());
        if (self->openMainWindowIfClosed)
            self->openMainWindowIfClosed();
    });
    router.setOpenRoutine([self](const RoutineKey &key) {
        if (self)
            self->showRoutine(key);
    });
    // A sealed push opens with its key and routes only to the entry whose
    // relay room gave that key, whatever entry or server it names.
    router.openPayload = [self](QVariantMap userInfo) -> QCoro::Task<std::optional<QVariantMap>> {
        if (!self)
            co_return std::nullopt;
        PushKeyStore *keys = self->m_notifications->pushKeys.get();
        const std::optional<PushPayload> payload = co_await PushNotificationOpener(*keys).open(userInfo);
        // The controller may have gone while the payload was being opened, so it is checked again
        // before the key sync is used.
        if (!self || !payload)
            co_return std::nullopt;
        const std::optional<QString> entry
            = self->m_notifications->pushKeySync->entryForKid(userInfo.value(QStringLiteral("kid")).toString());
        if (!entry)
            co_return std::nullopt;
        // The entry found by the key id replaces whatever the payload says: a payload naming entry
        // B, sealed with A's key, leaves here with A. The server id is removed so that it cannot
        // lead to a different entry.
        QVariantMap info = payload->userInfoDictionary();
        info.insert(QStringLiteral("entryId"), *entry);
        info.remove(QStringLiteral("serverId"));
        co_return info;
    };
    // True only when the server has a notifier, a window shows the session and the application is
    // active. A session open in a window of an inactive application therefore counts as not on
    // screen.
    router.isSessionOnScreen = [self](const SessionKey &key) {
        if (!self)
            return false;
        ServerConnection *c = self->connection(key.server);
        WaitingNotifier *notifier = c ? c->notifier() : nullptr;
        if (!notifier)
            return false;
        if (!self->m_windows->shownSessionIDs(c->store().entryID()).contains(key.session))
            return false;
        return notifier->isAppActive();
    };
    m_notifications->pushRegistration->attach(m_hub.get());
    m_notifications->pushRegistration->start();
}

// Asks for a window first and then looks for a current one. A window that has just been opened may
// not be current yet, so the retries take over in that case.
void AppController::showRoutine(const RoutineKey &key)
{
    if (openMainWindowIfClosed)
        openMainWindowIfClosed();
    if (ShellState *current = m_windows->current()) {
        current->selectRoutine(key);
        return;
    }
    // Wait up to 20 × 100 ms for a window to become current.
    showRoutineWhenCurrent(key, 20);
}

// Each call sets one timer and each firing looks once. Starting from 20, the looks come at about
// 100 ms, 200 ms and so on up to 2000 ms; the call with 0 then gives up without a message.
void AppController::showRoutineWhenCurrent(const RoutineKey &key, int triesLeft)
{
    if (triesLeft <= 0)
        return;
    QPointer<AppController> self(this);
    // The key is captured by value, because the caller's reference may be gone when the timer
    // fires.
    m_routineRetry = m_clock->schedule(100, [self, key, triesLeft] {
        if (!self)
            return;
        if (ShellState *current = self->m_windows->current())
            current->selectRoutine(key);
        else
            self->showRoutineWhenCurrent(key, triesLeft - 1);
    });
}

} // namespace halvery
