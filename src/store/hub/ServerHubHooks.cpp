// What the hub installs in each store (hello, new session, report consent),
// the waiting notifiers, the report consent across servers, the
// notification rules, the push test and the peer calls.

#include "store/hub/ServerHub.h"

#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarFoldStore.h"

#include "net/DeviceToken.h"
#include "net/api/ServerClient.h"
#include "platform/AppIconBadge.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/WaitingNotifier.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/DefaultsStore.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <cmath>

namespace halvery {

// ---------------------------------------------------------------- hooks

void ServerHub::installHelloHook(ServerConnection &connection)
{
    // A demo connection leaves here with no hook set, so its hello neither raises the rules
    // revision nor starts a peer sync.
    if (connection.isDemo())
        return;
    QPointer<ServerHub> hub(this);
    QPointer<ServerConnection> weak(&connection);
    // The hook lives in the store and can run after the connection has left the list but before
    // its deferred deletion. The guarded pointer is still set then, so the indexOf test is what
    // keeps a retired server from saving the list.
    connection.store().onHello = [hub, weak](const ServerHello &hello) {
        if (!hub || !weak || hub->indexOf(weak) < 0)
            return;
        hub->raiseNotificationRulesRevision();
        // Only a hello that names an id different from the stored one causes a write. A hello
        // without an id keeps the old one, and a reconnect to the same server saves nothing.
        if (hello.serverId && weak->entry().serverID != hello.serverId) {
            weak->setServerID(hello.serverId);
            hub->save();
        }
        // Started after the id is stored, because peerServers() copies serverID from the entry and
        // an earlier sync would work with the old one.
        hub->startPeerSync();
    };
}

// Unlike the hello and consent hooks, this one is installed on demo connections too.
void ServerHub::installNewSessionHook(ServerConnection &connection)
{
    QPointer<ServerHub> hub(this);
    QPointer<ServerConnection> weak(&connection);
    connection.store().onNewSession = [hub, weak](const SessionInfo &session) {
        if (!hub || !weak)
            return;
        // Looked up when the session arrives, not captured at installation: removing a server can
        // shift the others, and the folder key below depends on whether this server is first.
        const int index = hub->indexOf(weak);
        if (index < 0)
            return;
        // The server section and the folder section that hold a new
        // session are shown expanded.
        const QString entryID = weak->entry().id;
        const QString folderKey = SidebarCollapse::scoped(SidebarCollapse::kFolder + session.cwd, entryID, index == 0);
        // The fold store holds what is collapsed, so expanding means removing the keys; a section
        // without a key is already expanded.
        hub->m_folds->remove({ folderKey, SidebarCollapse::kServer + entryID });
    };
}

void ServerHub::installShareDiagnosticsHook(ServerConnection &connection)
{
    if (connection.isDemo())
        return;
    QPointer<ServerHub> hub(this);
    QPointer<ServerConnection> weak(&connection);
    // The hub and the connection can each be gone by the time a report arrives, and
    // reconcileShareDiagnostics takes a reference, so both are tested before the dereference.
    connection.store().onShareDiagnostics = [hub, weak](bool enabled, qint64 changedAt) {
        if (hub && weak)
            hub->reconcileShareDiagnostics(*weak, enabled, changedAt);
    };
}

// ---------------------------------------------------------------- notifiers

void ServerHub::attachNotifiers()
{
    // Needs the full list in place, since makeNotifier takes the default entry from its front.
    // Demo connections are handed a null notifier.
    for (size_t i = 0; i < m_connections.size(); ++i) {
        ServerConnection &c = *m_connections[i];
        c.setNotifier(makeNotifier(c));
    }
}

std::shared_ptr<AppIconBadge> ServerHub::badgePart(const QString &entryID) const
{
    return std::make_shared<PartBadge>(m_badge, entryID);
}

std::unique_ptr<WaitingNotifier> ServerHub::makeNotifier(ServerConnection &connection)
{
    if (connection.isDemo())
        return nullptr;
    WaitingNotifier::Setup setup;
    setup.store = &connection.store();
    setup.entryID = connection.entry().id;
    // The first server's id as it is now. With an empty list the connection stands as its own
    // default, so a notifier can be made before anything is listed.
    setup.defaultEntryID = m_connections.empty() ? connection.entry().id : m_connections.front()->entry().id;
    setup.center = m_setup.center;
    setup.isAppActive = m_setup.isAppActive;
    setup.badge = badgePart(connection.entry().id);
    QPointer<ServerHub> hub(this);
    // Asks the live list at each call, so later additions and removals count. Once the hub is gone
    // the entry id comes back unchecked.
    setup.resolveEntry = [hub](const std::optional<QString> &entryID, const std::optional<QString> &serverID) {
        if (!hub)
            return entryID;
        return hub->resolveEntry(entryID, serverID);
    };
    setup.rules = m_setup.preferences;
    return std::make_unique<WaitingNotifier>(std::move(setup));
}

// A listed entry id wins, even if the server id points elsewhere. The server id is the fallback
// for an entry that is gone, for example a server removed and added again under a new entry id;
// with duplicates the first in list order is taken.
std::optional<QString> ServerHub::resolveEntry(
    const std::optional<QString> &entryID, const std::optional<QString> &serverID) const
{
    if (entryID && indexOfEntry(*entryID) >= 0)
        return entryID;
    // Without this return an absent server id would compare equal to the absent id of a server
    // that has not reported one, and that unrelated entry would be returned.
    if (!serverID)
        return std::nullopt;
    for (const auto &c : m_connections) {
        if (c->entry().serverID == serverID)
            return c->entry().id;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- report consent

void ServerHub::setShareDiagnosticsValues(bool enabled, double changedAt)
{
    // Each signal is sent only for a real change. The answer is announced before the time is
    // updated, so a slot on the first signal still reads the old time.
    if (m_shareDiagnostics != enabled) {
        m_shareDiagnostics = enabled;
        Q_EMIT shareDiagnosticsChanged(enabled);
    }
    if (m_shareDiagnosticsChangedAt != changedAt) {
        m_shareDiagnosticsChangedAt = changedAt;
        Q_EMIT shareDiagnosticsChangedAtChanged(changedAt);
    }
}

void ServerHub::storeShareDiagnostics()
{
    // The answer and its time are written as a pair, because reconcileShareDiagnostics decides by
    // time alone which answer wins.
    m_setup.defaults->setValue(kShareDiagnosticsKey, m_shareDiagnostics);
    m_setup.defaults->setValue(kShareDiagnosticsChangedAtKey, m_shareDiagnosticsChangedAt);
}

void ServerHub::setShareDiagnostics(bool enabled)
{
    // Rounded once, then stored and sent as the same whole number. A clock value of 1000.6 becomes
    // 1001 on both sides, so a server that reports it back ties and nothing more is sent.
    const qint64 changedAt = std::llround(m_clock->nowMs());
    setShareDiagnosticsValues(enabled, double(changedAt));
    storeShareDiagnostics();
    for (size_t i = 0; i < m_connections.size(); ++i) {
        AppStore &store = m_connections[i]->store();
        // A read-only store is passed over. If it is writable when its server next reports an
        // older time, reconcileShareDiagnostics sends the answer then.
        if (!store.isReadOnly())
            store.send(AppToServer { AppToServer::DiagnosticsSet { enabled, changedAt } });
    }
    // Runs even when the value is the same as before, unlike the signal and unlike the reconcile
    // path.
    if (onShareDiagnosticsChange)
        onShareDiagnosticsChange(enabled);
}

void ServerHub::answerShareDiagnostics(bool enabled)
{
    // Comes first so that a slot on the answered signal already sees the new consent. Answering
    // again stamps a new time but does not repeat that signal.
    setShareDiagnostics(enabled);
    if (!m_hasAnsweredShareDiagnostics) {
        m_hasAnsweredShareDiagnostics = true;
        Q_EMIT hasAnsweredShareDiagnosticsChanged(true);
    }
    m_setup.defaults->setValue(kShareDiagnosticsAnsweredKey, true);
}

// The later answer wins. With a local time of 2000, a report stamped 3000 is adopted and one
// stamped 1000 is answered with the app's value; equal times do nothing, which ends the exchange.
// An app that has never chosen has time 0, so any positive server time wins.
void ServerHub::reconcileShareDiagnostics(ServerConnection &connection, bool enabled, qint64 changedAt)
{
    const qint64 local = std::llround(m_shareDiagnosticsChangedAt);
    if (local < changedAt) {
        // The server's answer is newer.
        const bool changed = m_shareDiagnostics != enabled;
        // Keeps the server's time instead of the current one, which would make the adopted answer
        // look newer than its source. Other servers are not told here; they get it when they
        // report an older time.
        setShareDiagnosticsValues(enabled, double(changedAt));
        storeShareDiagnostics();
        if (changed && onShareDiagnosticsChange)
            onShareDiagnosticsChange(enabled);
    } else if (changedAt < local) {
        // The app's answer is newer.
        if (!connection.store().isReadOnly())
            connection.store().send(AppToServer { AppToServer::DiagnosticsSet { m_shareDiagnostics, local } });
    }
}

// ---------------------------------------------------------------- notification rules and push test

void ServerHub::raiseNotificationRulesRevision()
{
    ++m_notificationRulesRevision;
    Q_EMIT notificationRulesRevisionChanged(m_notificationRulesRevision);
}

void ServerHub::setNotificationRules(const PushRules &rules)
{
    // Saved before the revision signal and the registrations, since their readers take the rules
    // from the preferences. Without preferences the rules are not kept, yet both steps below still
    // run.
    if (m_setup.preferences)
        AppPreferences::store(rules, *m_setup.preferences);
    raiseNotificationRulesRevision();
    for (size_t i = 0; i < m_connections.size(); ++i)
        m_connections[i]->store().sendPushRegistration();
}

PushRules ServerHub::notificationRules() const
{
    return m_setup.preferences ? AppPreferences::pushRules(*m_setup.preferences) : PushRules {};
}

void ServerHub::setLastPushTest(const PushTestOutcome &outcome)
{
    m_lastPushTest = PushTestRecord { outcome, m_clock->nowMs() };
    Q_EMIT lastPushTestChanged();
}

namespace {

// A test notification shown by this computer's notification service.
QCoro::Task<PushTestOutcome> postLocalPushTest(WaitingNotificationCenter *center, bool sound)
{
    // One message serves three cases: no notification center, authorization not granted, and a
    // notification that was not shown.
    const QString absent = QStringLiteral("No notification service answers on this computer.");
    if (!center)
        co_return PushTestOutcome::failed(absent);
    const NotificationAuthorization authorization = co_await center->ensureAuthorization();
    if (authorization != NotificationAuthorization::granted)
        co_return PushTestOutcome::failed(absent);
    const bool shown = co_await center->postTest(
        QStringLiteral("Halvery"), QStringLiteral("This is a test notification. Notifications reach you here."), sound);
    if (!shown)
        co_return PushTestOutcome::failed(absent);
    co_return PushTestOutcome::sent(QStringLiteral("the desktop's notification service"));
}

} // namespace

QCoro::Task<PushTestOutcome> ServerHub::sendPushTest(qint64 timeoutMs)
{
    // The first online server in list order is asked; if none is online, the first server is. With
    // offline, online, online, the second is chosen.
    ServerConnection *chosen = nullptr;
    for (const auto &c : m_connections) {
        if (c->store().connection().isOnline()) {
            chosen = c.get();
            break;
        }
    }
    if (!chosen && !m_connections.empty())
        chosen = m_connections.front().get();

    // The hub may be destroyed while a test is awaited. The outcome is then still returned to the
    // caller, only not recorded.
    QPointer<ServerHub> self(this);
    std::optional<PushTestOutcome> outcome;
    if (!chosen || !chosen->store().pushToken()) {
        // No server pushes to this computer: the test shows a notification of its own
        // through the desktop's notification service, as the waiting notifications do.
        const bool sound = notificationRules().sound;
        // The center and the sound rule are read before the wait, so nothing of the hub is needed
        // until the guarded call below.
        outcome = co_await postLocalPushTest(m_setup.center, sound);
        if (self)
            self->setLastPushTest(*outcome);
        co_return *outcome;
    }

    QPointer<ServerConnection> asked(chosen);
    QString serverName = chosen->displayName();
    QCoro::Task<std::optional<PushTestResult>> test = chosen->store().sendPushTest(timeoutMs);
    const std::optional<PushTestResult> result = co_await test;
    // Picks up a rename made during the test; if the connection was deleted meanwhile, the name
    // read beforehand is used.
    if (asked)
        serverName = asked->displayName();
    if (!result) {
        outcome = PushTestOutcome::failed(QStringLiteral("The server did not answer. It may be an older version."));
    } else if (result->ok) {
        outcome = PushTestOutcome::sent(serverName);
    } else {
        outcome = PushTestOutcome::failed(
            result->error.value_or(QStringLiteral("The server could not send a test notification.")));
    }
    if (self)
        self->setLastPushTest(*outcome);
    co_return *outcome;
}

// ---------------------------------------------------------------- peers

void ServerHub::startPeerSync()
{
    ++m_peerSyncStarts;
    // The hub is passed as a parameter, not captured: parameters are copied into the coroutine
    // frame, while captures would die with the temporary lambda at the first suspension. The task
    // runs at once up to that point and goes on after its handle is dropped.
    [](QPointer<ServerHub> hub) -> QCoro::Task<void> {
        if (!hub)
            co_return;
        QCoro::Task<void> sync = hub->m_peers->syncPeers();
        co_await sync;
    }(this);
}

QCoro::Task<void> ServerHub::syncPeers()
{
    // An awaited sync does not count in peerSyncStarts().
    QCoro::Task<void> sync = m_peers->syncPeers();
    co_await sync;
}

QCoro::Task<void> ServerHub::setSessionCaller(QString callerID, bool allowed, QString targetID)
{
    QCoro::Task<void> call = m_peers->setSessionCaller(std::move(callerID), allowed, std::move(targetID));
    co_await call;
}

// Builds a snapshot of plain values, so the list may change while a sync works on it. Demo and
// offline servers are included and only flagged.
QList<PeerSyncServer> ServerHub::peerServers() const
{
    QList<PeerSyncServer> out;
    for (const auto &c : m_connections) {
        PeerSyncServer s;
        s.entryID = c->entry().id;
        s.serverID = c->entry().serverID;
        s.url = c->entry().url;
        s.hasRelay = c->entry().relay.has_value();
        s.displayName = c->displayName();
        s.isDemo = c->isDemo();
        s.isOnline = c->store().connection().isOnline();
        // Before the first hello the host name keeps its default.
        if (const std::optional<ServerHello> &hello = c->store().hello())
            s.hostName = hello->hostName;
        out.append(s);
    }
    return out;
}

std::shared_ptr<PeersAPI> ServerHub::makePeersClient(const QUrl &url)
{
    if (m_setup.makeClient)
        return m_setup.makeClient(url);
    // Without a client factory only the servers' own clients are reachable.
    const QString account = DeviceToken::account(url);
    // Matched by device-token account, not by the whole URL, so different URLs with one account
    // reach the same client. The first match in list order that has a client wins; the result is
    // null if there is none.
    for (const auto &c : m_connections) {
        if (c->api() && DeviceToken::account(c->entry().url) == account)
            return c->api();
    }
    return nullptr;
}

QCoro::Task<TailnetEndpoint> ServerHub::tailscaleStatus(QString entryID)
{
    ServerConnection *c = connection(entryID);
    // Thrown inside the coroutine, so the caller meets it when awaiting the task, not at the call.
    if (!c || !c->api())
        throw std::runtime_error("no client for this server");
    // This shared reference keeps the client alive during the request even if the server is
    // removed; the raw connection pointer must not be used after the wait.
    const std::shared_ptr<ServerClient> api = c->api();
    QCoro::Task<TailscaleStatus> call = api->tailscale();
    const TailscaleStatus status = co_await call;
    co_return TailnetEndpoint { status.dnsName, int(status.port) };
}

ServerHub::MakePeersClient ServerHub::defaultPeersClient(SecretStore &secrets)
{
    // Holds only the address of the secret store, which must outlive the returned function. Hubs
    // are searched at each call, so servers added later are found.
    return [secrets = &secrets](const QUrl &url) -> std::shared_ptr<PeersAPI> {
        const QString account = DeviceToken::account(url);
        for (ServerHub *hub : liveHubs()) {
            for (const auto &c : hub->m_connections) {
                if (c->api() && DeviceToken::account(c->entry().url) == account)
                    return c->api();
            }
        }
        // Reached when no live hub has a client for this account; each such call makes a new
        // direct client.
        return ServerClient::createDirect(url, ServerClient::kRequestTimeoutMs, ServerClient::kCompactTimeoutMs,
            ServerClient::defaultHooks(*secrets), Clock::system());
    };
}

} // namespace halvery
