/*
 * Two flows share the state here. A token from the transport is kept as hex and handed, with the
 * install id, to the connections of the attached hub; the permission flow ends in registering with
 * the transport, which is what yields that token. Hub and store signals funnel through
 * scheduleObserve() into observe(), which refreshes the live-session flag, hands the token to new
 * connections and runs evaluate() again. The coroutines start at once and run up to their first
 * suspension, so flags set before a co_await already hold for the next call.
 */
#include "store/notify/PushRegistration.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/prefs/AppPreferences.h"
#include "wire/server/PushRules.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QUuid>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcPush, "quorvane.push")
} // namespace

QString PushInstallID::account(const QString &appID)
{
    // An app id "a.b" gives "push-install-id/a.b", an empty one "push-install-id/unknown".
    return QStringLiteral("push-install-id/") + (appID.isEmpty() ? QStringLiteral("unknown") : appID);
}

QCoro::Task<PushInstallID::Loaded> PushInstallID::load(KeychainTokenStore store, QString appID)
{
    const QString account = PushInstallID::account(appID);
    const std::optional<QString> stored = co_await store.read(account);
    // An empty stored value counts as missing and is replaced by a new id.
    if (stored && !stored->isEmpty())
        co_return Loaded { *stored, true };
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    bool saved = true;
    try {
        co_await store.write(id, account);
    } catch (const KeychainError &error) {
        qCCritical(lcPush, "Saving the push install id failed: %s", qUtf8Printable(error.errorDescription()));
        saved = false;
    }
    co_return Loaded { id, saved };
}

bool PushPermissionPolicy::hasLiveSession(const QList<SessionInfo> &sessions)
{
    // Any status but ended counts as live; an empty list gives false.
    for (const SessionInfo &s : sessions) {
        if (s.status != SessionStatus::ended)
            return true;
    }
    return false;
}

PushRegistration::PushRegistration(
    PushTransport &transport, KeychainTokenStore tokens, QString appID, Preferences *rules, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_tokens(tokens)
    , m_appID(std::move(appID))
    , m_rules(rules)
{
    connect(&m_transport, &PushTransport::tokenReceived, this, &PushRegistration::receiveToken);
    connect(&m_transport, &PushTransport::registrationFailed, this, [](const QString &message) {
        qCCritical(lcPush, "Remote notification registration failed: %s", qUtf8Printable(message));
    });
}

bool PushRegistration::rulesOn() const
{
    if (!m_hub || !m_rules)
        return false;
    const PushRules rules = AppPreferences::pushRules(*m_rules);
    // A delay of 0 switches everything off: 5 minutes with only `done` set is on, 0 minutes with
    // all three set is off.
    return rules.delayMinutes > 0 && (rules.permission || rules.input || rules.done);
}

void PushRegistration::attach(ServerHub *hub)
{
    if (!hub || hub == m_hub)
        return;
    // Drops the signals of the former hub and its stores, which would otherwise keep scheduling
    // passes. The list of watched stores is emptied below for the same reason: a store still
    // listed there would not be connected again.
    for (const QMetaObject::Connection &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    m_hub = hub;
    m_watchedStores.clear();
    // Forgetting the handed token makes registerToken() start over for the connections of the new
    // hub.
    m_registeredToken.reset();
    m_registered.clear();
    // Seeded with the present state, so that rules already on at attach do not look to observe()
    // as if the user had just turned them on.
    m_observedCanNotify = rulesOn();
    if (m_tokenHex)
        QCoro::connect(registerToken(*m_tokenHex), this, [] {});
    m_watches.append(connect(hub, &ServerHub::connectionsChanged, this, &PushRegistration::scheduleObserve));
    m_watches.append(
        connect(hub, &ServerHub::notificationRulesRevisionChanged, this, &PushRegistration::scheduleObserve));
    observe();
}

void PushRegistration::start()
{
    QCoro::connect(evaluate(false), this, [] {});
}

void PushRegistration::receiveToken(const QByteArray &token)
{
    // Kept even without a hub; attach() hands it over later.
    m_tokenHex = pushTokenHex(token);
    QCoro::connect(registerToken(*m_tokenHex), this, [] {});
}

QCoro::Task<void> PushRegistration::registerToken(QString token)
{
    QPointer<PushRegistration> self(this);
    // A new token makes every connection due again; with the same token only connections not yet
    // in m_registered are served.
    if (m_registeredToken != token) {
        m_registeredToken = token;
        m_registered.clear();
    }
    if (!m_hub)
        co_return;
    QString installID;
    if (m_installID) {
        installID = *m_installID;
    } else {
        const PushInstallID::Loaded loaded = co_await PushInstallID::load(m_tokens, m_appID);
        // During the load this object or the hub may have gone, or a newer token arrived, whose
        // own call then does the work.
        if (!self || !m_hub || m_registeredToken != token)
            co_return;
        installID = loaded.id;
        // A new id that could not be saved stays the id for this run.
        if (!loaded.saved)
            m_installID = loaded.id;
    }
    // Destroyed connections leave null pointers behind; they are cleared out so the list does not
    // grow with each rebuilt connection.
    m_registered.removeIf([](const QPointer<ServerConnection> &c) { return c.isNull(); });
    for (ServerConnection *c : m_hub->connections()) {
        // Checked after the load, so of two overlapping calls for one token the second finds the
        // connections already listed and sends nothing twice.
        if (m_registered.contains(c))
            continue;
        m_registered.append(c);
        AppStore &store = c->store();
        store.setPushToken(token);
        store.pushEnvironment = pushEnvironment();
        store.pushTopic = m_appID.isEmpty() ? std::nullopt : std::optional<QString>(m_appID);
        store.pushInstallId = installID;
        store.sendPushRegistration();
    }
}

void PushRegistration::scheduleObserve()
{
    if (m_observePending)
        return;
    // Many changes in one turn of the event loop make a single pass. The flag is cleared before
    // observe() runs, so a change during the pass queues another.
    m_observePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_observePending = false;
            observe();
        },
        Qt::QueuedConnection);
}

void PushRegistration::observe()
{
    if (!m_hub)
        return;
    bool live = false;
    for (ServerConnection *c : m_hub->connections()) {
        AppStore *store = &c->store();
        // Each store's list and read-only flag are watched once.
        if (!m_watchedStores.contains(store)) {
            m_watchedStores.append(store);
            m_watches.append(connect(store, &AppStore::changed, this, [this](AppStore::Field field) {
                if (field == AppStore::Field::sessions || field == AppStore::Field::isReadOnly)
                    scheduleObserve();
            }));
        }
        // Sessions of a read-only store do not count. The loop goes on after the first live one
        // because the remaining stores still need their watches.
        if (!live && !store->isReadOnly() && PushPermissionPolicy::hasLiveSession(store->sessions()))
            live = true;
    }
    // Set before the evaluate() calls below, which read it.
    m_hasLiveSession = live;
    const bool canNotify = rulesOn();
    const std::optional<bool> previous = std::exchange(m_observedCanNotify, canNotify);
    // Only a step from off to on counts as the user's act; an unset previous value does not equal
    // false. This call comes before evaluate(false), so if it asks, the later call finds
    // m_isAsking set and returns.
    if (previous == false && canNotify)
        QCoro::connect(evaluate(true), this, [] {});
    if (m_tokenHex)
        QCoro::connect(registerToken(*m_tokenHex), this, [] {});
    QCoro::connect(evaluate(false), this, [] {});
}

QCoro::Task<void> PushRegistration::evaluate(bool userTurnedOn)
{
    if (m_hasRequestedRemoteRegistration || m_isAsking)
        co_return;
    const PushTransport::Status status = m_transport.status();
    const bool rules = m_hub && rulesOn();
    const bool canPush = m_hub ? m_hub->anyServerCanPush() : true;
    // Permission already given needs no question, live session or rules; registering happens once
    // in the life of this object.
    if (status == PushTransport::Status::authorized) {
        m_hasRequestedRemoteRegistration = true;
        m_transport.registerForRemote();
        co_return;
    }
    // Asking needs an undecided status and a server that can push, plus either rules just turned
    // on or a live session with rules on. Without a hub, `rules` is false, so start() alone never
    // asks.
    if (status != PushTransport::Status::notDetermined || !canPush || !(userTurnedOn || (m_hasLiveSession && rules)))
        co_return;
    QPointer<PushRegistration> self(this);
    m_isAsking = true;
    ++m_asks;
    const bool granted = co_await m_transport.ask();
    if (!self)
        co_return;
    // After a refusal the transport's status decides whether a later pass may ask again.
    m_isAsking = false;
    if (granted) {
        m_hasRequestedRemoteRegistration = true;
        m_transport.registerForRemote();
    }
}

} // namespace halvery
