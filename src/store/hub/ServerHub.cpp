// The hub's list of connections: start-up, add, re-pair, new address,
// rename, remove, rebuild and the list write after each change.

#include "store/hub/ServerHub.h"

#include "store/sidebar/SidebarFoldStore.h"

#include "net/DeviceToken.h"
#include "net/local/EmbeddedServer.h"
#include "net/local/EmbeddedServerIdentity.h"
#include "net/relay/RelayChannels.h"
#include "net/relay/RelayKeyStore.h"
#include "net/socket/MessageSource.h"
#include "platform/AppIconBadge.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/app/AppStore.h"
#include "store/app/StoreLog.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerList.h"
#include "store/hub/WaitingNotifier.h"
#include "store/prefs/DefaultsStore.h"

#include <QtCore/QSet>

namespace halvery {

namespace {

QSet<ServerHub *> &hubs()
{
    static QSet<ServerHub *> live;
    return live;
}

} // namespace

QList<ServerHub *> ServerHub::liveHubs()
{
    return hubs().values();
}

// The order matters: empty setup fields get their fallbacks before the members that use them are
// built, then the connections are made and given notifiers and hooks, and the stores start last,
// when the hub is complete.
ServerHub::ServerHub(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_clock(m_setup.clock ? m_setup.clock : &Clock::system())
    , m_identity(m_setup.identity ? m_setup.identity : &EmbeddedServerIdentity::shared())
{
    Q_ASSERT(m_setup.defaults && m_setup.windows && m_setup.makeConnection);
    if (!m_setup.badge)
        m_setup.badge = std::make_shared<SystemAppIconBadge>();
    if (!m_setup.center)
        m_setup.center = &SystemWaitingNotificationCenter::shared();
    if (!m_setup.makeClient && m_setup.secrets)
        m_setup.makeClient = defaultPeersClient(*m_setup.secrets);
    m_badge = std::make_shared<SummingAppIconBadge>(m_setup.badge);
    // The hub passes itself as host; the runner's constructor only stores the reference, so a
    // half-built hub is enough.
    m_peers = std::make_unique<PeerSyncRunner>(*this);
    m_folds = std::make_unique<SidebarFoldStore>(m_setup.defaults);

    DefaultsStore &defaults = *m_setup.defaults;
    m_shareDiagnostics = defaults.boolean(kShareDiagnosticsKey, false);
    m_shareDiagnosticsChangedAt = defaults.number(kShareDiagnosticsChangedAtKey, 0);
    m_hasAnsweredShareDiagnostics = defaults.boolean(kShareDiagnosticsAnsweredKey, false);

    const QList<ServerEntry> entries = ServerList::load(defaults);
    if (m_setup.pushKeySync)
        m_setup.pushKeySync->sync(entries);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (auto c = make(entries.at(i), i == 0))
            m_connections.push_back(std::move(c));
    }
    attachNotifiers();
    for (const auto &c : m_connections)
        installHooks(*c);
    // Registered before the start, so code that a starting store runs finds this hub among the
    // live ones.
    hubs().insert(this);
    startAll();
}

ServerHub::~ServerHub()
{
    hubs().remove(this);
    auto connections = std::move(m_connections);
    m_connections.clear();
    for (auto &c : connections) {
        // Stopping may emit signals; without these two lines the hub's slots would run while it is
        // being destroyed.
        disconnect(c.get(), nullptr, this, nullptr);
        disconnect(&c->store(), nullptr, this, nullptr);
        if (WaitingNotifier *notifier = c->notifier())
            notifier->stop();
        c->store().stop();
        c->socket().stop();
    }
    // The connections go before the peer runner and the badge they refer to.
    connections.clear();
    // Connections retired earlier may still wait for their deferred delete, and must not outlive
    // the badge and the runner either. Those already gone read as null, and deleting null does
    // nothing.
    for (const QPointer<ServerConnection> &retired : std::as_const(m_retired))
        delete retired.data();
}

// ---------------------------------------------------------------- lookups

QList<ServerConnection *> ServerHub::connections() const
{
    QList<ServerConnection *> out;
    out.reserve(qsizetype(m_connections.size()));
    for (const auto &c : m_connections)
        out.append(c.get());
    return out;
}

ServerConnection *ServerHub::connection(const QString &entryID) const
{
    const int index = indexOfEntry(entryID);
    return index < 0 ? nullptr : m_connections[size_t(index)].get();
}

int ServerHub::indexOf(const ServerConnection *connection) const
{
    for (size_t i = 0; i < m_connections.size(); ++i) {
        if (m_connections[i].get() == connection)
            return int(i);
    }
    return -1;
}

int ServerHub::indexOfEntry(const QString &entryID) const
{
    for (size_t i = 0; i < m_connections.size(); ++i) {
        if (m_connections[i]->entry().id == entryID)
            return int(i);
    }
    return -1;
}

std::optional<QString> ServerHub::lastUsedEntryID() const
{
    if (m_connections.empty())
        return std::nullopt;
    // A stored id counts only while its entry exists: with "b" stored and the list [a, c], the
    // answer is "a".
    if (const std::optional<QString> last = m_setup.defaults->optionalString(QLatin1String(ServerList::kLastUsedKey))) {
        if (indexOfEntry(*last) >= 0)
            return last;
    }
    return m_connections.front()->entry().id;
}

void ServerHub::setLastUsedEntryID(const QString &entryID)
{
    m_setup.defaults->setValue(QLatin1String(ServerList::kLastUsedKey), entryID);
}

// One store that does not name the push feature as unavailable is enough; an empty hub answers
// false.
bool ServerHub::anyServerCanPush() const
{
    for (const auto &c : m_connections) {
        if (!c->store().unavailableFeatures().contains(QString(ServerHello::kPushFeature)))
            return true;
    }
    return false;
}

// True for a direct entry with no server id and no device token for its URL. The token is read
// only when the entry itself does not settle the question, and without a token store the answer is
// then yes.
QCoro::Task<bool> ServerHub::isPlaceholder(ServerEntry entry) const
{
    if (entry.relay || entry.serverID)
        co_return false;
    if (!m_setup.deviceTokens)
        co_return true;
    QCoro::Task<std::optional<QString>> read = m_setup.deviceTokens->tokenFor(entry.url);
    const std::optional<QString> token = co_await read;
    co_return !token.has_value();
}

// ---------------------------------------------------------------- common steps

std::unique_ptr<ServerConnection> ServerHub::make(const ServerEntry &entry, bool isFirst)
{
    std::unique_ptr<ServerConnection> c = m_setup.makeConnection(entry, *m_setup.windows, isFirst);
    if (!c) {
        qCWarning(lcStore, "No connection was made for a server entry");
        return nullptr;
    }
    // Done here and not in installHooks(), so whatever this function returns is already watched;
    // tearDown() cuts the signal again.
    watchLocalServer(*c);
    return c;
}

void ServerHub::watchLocalServer(ServerConnection &connection)
{
    // A proof of the local server's identity holds only while its
    // connection lasts: when it drops, whoever answers next must prove
    // itself again before a token goes there.
    if (connection.isDemo() || connection.entry().relay || !EmbeddedServer::isEmbedded(connection.entry().url))
        return;
    // The handler needs the state from its last run to see the step from online to offline; going
    // from offline to offline must not reset again. The shared flag lives as long as the signal
    // connection.
    auto wasOnline = std::make_shared<bool>(connection.store().connection().isOnline());
    AppStore *store = &connection.store();
    connect(store, &AppStore::changed, this, [this, store, wasOnline](AppStore::Field field) {
        if (field != AppStore::Field::connection)
            return;
        const bool online = store->connection().isOnline();
        if (*wasOnline && !online)
            m_identity->reset();
        *wasOnline = online;
    });
}

void ServerHub::installHooks(ServerConnection &connection)
{
    installHelloHook(connection);
    installNewSessionHook(connection);
    installShareDiagnosticsHook(connection);
}

void ServerHub::bringUp(ServerConnection &connection)
{
    // The connection must already be in m_connections, as save() writes the list from there. The
    // notifier is set before the store starts, but is itself started after it.
    connection.setNotifier(makeNotifier(connection));
    save();
    connection.store().start();
    if (WaitingNotifier *notifier = connection.notifier())
        notifier->start();
}

void ServerHub::tearDown(std::unique_ptr<ServerConnection> connection)
{
    if (!connection)
        return;
    // Cut first, so nothing that the stops emit reaches the hub. The caller must already have
    // taken the connection out of the list.
    disconnect(connection.get(), nullptr, this, nullptr);
    disconnect(&connection->store(), nullptr, this, nullptr);
    connection->store().stop();
    connection->socket().stop();
    if (WaitingNotifier *notifier = connection->notifier())
        notifier->stop();
    // Destroyed on a later turn: the caller may be running inside one of its
    // signals.
    ServerConnection *retired = connection.release();
    m_retired.removeAll(nullptr);
    // Kept so that the destructor can delete it when the hub goes before the deferred delete runs.
    m_retired.append(retired);
    retired->deleteLater();
}

void ServerHub::startAll()
{
    // Indexes, not iterators: a start may run code that edits the list.
    for (size_t i = 0; i < m_connections.size(); ++i) {
        // If start() leads to this connection being removed, tearDown() defers its deletion, so
        // the reference stays good for the next lines.
        ServerConnection &c = *m_connections[i];
        c.store().start();
        if (WaitingNotifier *notifier = c.notifier())
            notifier->start();
    }
}

void ServerHub::save()
{
    QList<ServerEntry> entries;
    entries.reserve(qsizetype(m_connections.size()));
    // Built from the live connections, so a change must reach the connection's entry before save()
    // is called.
    for (const auto &c : m_connections)
        entries.append(c->entry());
    ServerList::save(entries, *m_setup.defaults);
    if (m_setup.pushKeySync)
        m_setup.pushKeySync->sync(entries);
}

// ---------------------------------------------------------------- operations

ServerConnection *ServerHub::add(const QString &name, const QUrl &url)
{
    ServerEntry entry;
    entry.id = ServerList::newEntryID();
    entry.name = name;
    entry.url = url;
    std::unique_ptr<ServerConnection> made = make(entry, m_connections.empty());
    if (!made)
        return nullptr;
    ServerConnection *c = made.get();
    installHooks(*c);
    // Goes into the list before the signal and bringUp(): listeners can look it up, and save()
    // includes it. `c` stays valid, as the move passes on only the ownership.
    m_connections.push_back(std::move(made));
    Q_EMIT connectionsChanged();
    bringUp(*c);
    startPeerSync();
    return c;
}

QCoro::Task<ServerConnection *> ServerHub::addRelay(QString name, RelayRoute route)
{
    for (size_t i = 0; i < m_connections.size(); ++i) {
        const ServerEntry &old = m_connections[i]->entry();
        if (!old.relay || old.relay->roomId != route.roomId)
            continue;
        // The same room paired again: the factory must find no channel of
        // the old pairing.
        if (m_setup.relayChannels)
            m_setup.relayChannels->drop(route.roomId);
        // The old id is kept, so what refers to the entry by id, such as the last-used key, still
        // finds it.
        ServerEntry entry;
        entry.id = old.id;
        entry.name = name;
        entry.url = route.syntheticURL();
        entry.relay = route;
        co_return replace(int(i), entry);
    }

    ServerEntry entry;
    entry.id = ServerList::newEntryID();
    entry.name = name;
    entry.url = route.syntheticURL();
    entry.relay = route;

    // A lone entry that counts as a placeholder gives way to the new server instead of staying
    // beside it. The new id is used here, unlike for a room paired again.
    if (m_connections.size() == 1) {
        // Both pointers guard the wait: the connection or the hub may be gone by the time the
        // token is read.
        QPointer<ServerConnection> only = m_connections.front().get();
        QPointer<ServerHub> self(this);
        const ServerEntry onlyEntry = only->entry();
        QCoro::Task<bool> test = isPlaceholder(onlyEntry);
        const bool placeholder = co_await test;
        if (!self)
            co_return nullptr;
        // The list may have changed while the token was read.
        if (placeholder && only && m_connections.size() == 1 && m_connections.front().get() == only)
            co_return replace(0, entry);
    }

    std::unique_ptr<ServerConnection> made = make(entry, m_connections.empty());
    if (!made)
        co_return nullptr;
    ServerConnection *c = made.get();
    installHooks(*c);
    m_connections.push_back(std::move(made));
    Q_EMIT connectionsChanged();
    bringUp(*c);
    co_return c;
}

ServerConnection *ServerHub::replace(int index, const ServerEntry &entry)
{
    if (index < 0 || size_t(index) >= m_connections.size())
        return nullptr;
    // Made before the old one is torn down, so when the factory gives nothing the running
    // connection stays in place.
    std::unique_ptr<ServerConnection> made = make(entry, index == 0);
    if (!made)
        return nullptr;
    // The slot is null from here until the new connection moves in, and the signal waits until the
    // list is whole again.
    tearDown(std::exchange(m_connections[size_t(index)], nullptr));
    ServerConnection *c = made.get();
    installHooks(*c);
    m_connections[size_t(index)] = std::move(made);
    Q_EMIT connectionsChanged();
    bringUp(*c);
    return c;
}

void ServerHub::setURL(const QString &entryID, const QUrl &url)
{
    const int index = indexOfEntry(entryID);
    if (index < 0)
        return;
    // A copy, because replace() retires the connection that owns the entry. The fields other than
    // the URL are kept, id included.
    ServerEntry entry = m_connections[size_t(index)]->entry();
    entry.url = url;
    // The whole stack is rebuilt for the new address; bringUp() inside replace() saves the list.
    if (!replace(index, entry))
        return;
    startPeerSync();
}

void ServerHub::rename(const QString &entryID, const QString &name)
{
    ServerConnection *c = connection(entryID);
    if (!c)
        return;
    c->setName(name);
    save();
    // The peers' lists carry display names; plan() compares them and writes a list again when a
    // name differs.
    startPeerSync();
}

void ServerHub::remove(const QString &entryID)
{
    const int index = indexOfEntry(entryID);
    if (index < 0)
        return;
    std::unique_ptr<ServerConnection> gone = std::move(m_connections[size_t(index)]);
    m_connections.erase(m_connections.begin() + index);
    // Copied while `gone` is still owned here; the relay cleanup needs it after the connection was
    // handed over.
    const ServerEntry entry = gone->entry();
    tearDown(std::move(gone));
    Q_EMIT connectionsChanged();
    if (entry.relay)
        forgetRelayServer(entry);
    save();
    // The removed server's id is unknown to the next plan, so other servers' entries for it are
    // dropped.
    startPeerSync();
}

void ServerHub::forgetRelayServer(const ServerEntry &entry)
{
    // A relay server's pairing is of no use without its entry: the device
    // token and the room key go. A direct server's token stays.
    if (m_setup.relayChannels)
        m_setup.relayChannels->drop(entry.relay->roomId);
    // The parameters are copied into the coroutine frame, while captures would die with this
    // temporary lambda at the end of the statement. The coroutine runs on without the caller and
    // touches no hub member, but the two stores must outlive it.
    [](KeychainTokenStore *tokens, RelayKeyStorage *keys, QString account, QString roomId) -> QCoro::Task<void> {
        if (tokens) {
            QCoro::Task<void> removal = tokens->remove(account);
            co_await removal;
            // Posted only after the removal, so listeners that read again find the token gone.
            DeviceTokenEvents::instance().postDidChange();
        }
        if (keys) {
            try {
                QCoro::Task<void> removal = keys->remove(roomId);
                co_await removal;
            } catch (...) {
                qCWarning(lcStore, "The relay key of a removed server could not be deleted");
            }
        }
    }(m_setup.deviceTokens, m_setup.relayKeys, DeviceToken::account(entry.url), entry.relay->roomId);
}

void ServerHub::removeAllAndRebuild()
{
    auto old = std::move(m_connections);
    m_connections.clear();
    for (auto &c : old)
        tearDown(std::move(c));
    // The saved list decides what comes back, not the entries of the old connections.
    const QList<ServerEntry> entries = ServerList::load(*m_setup.defaults);
    std::vector<std::unique_ptr<ServerConnection>> rebuilt;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (auto c = make(entries.at(i), i == 0)) {
            installHooks(*c);
            rebuilt.push_back(std::move(c));
        }
    }
    m_connections = std::move(rebuilt);
    Q_EMIT connectionsChanged();
    attachNotifiers();
}

} // namespace halvery
