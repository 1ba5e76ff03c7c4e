/*
 * Compares the version in the server's health answer with the app's and carries out the plan that
 * follows. check() asks once and either stops, restarts or enters waitUntilIdle(), which polls
 * through the same plan() until it can restart or need not. The coroutines hold a weak pointer to
 * the object and test it after an await before they touch members again. A wait also compares a
 * generation counter, which is how cancelWait() ends it.
 */
#include "store/hub/ServerRestarter.h"

#include "net/local/EmbeddedServerIdentity.h"
#include "platform/EmbeddedServerLoginItem.h"
#include "store/prefs/DefaultsStore.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcEmbedded, "quorvane.embedded-server")
}

ServerRestarter::ServerRestarter(EmbeddedServerLoginItem &loginItem, EmbeddedServerIdentity &identity,
    DefaultsStore &defaults, QString appVersion, QString appBuild, Clock &clock, HealthSource health, QObject *parent)
    : QObject(parent)
    , m_loginItem(loginItem)
    , m_identity(identity)
    , m_defaults(defaults)
    , m_appVersion(std::move(appVersion))
    , m_appBuild(std::move(appBuild))
    , m_clock(clock)
    , m_health(std::move(health))
{
    if (!m_health) {
        // The closure captures pointers to the identity and the clock, not to this object, so both
        // must outlive a fetch under way.
        m_health = [identity = &m_identity, clock = &m_clock] {
            return EmbeddedServerHealthProbe::fetch(kHealthTimeoutMs, *identity, *clock);
        };
    }
}

QString ServerRestarter::versionText(const QString &version, const QString &build)
{
    const auto orUnknown = [](const QString &s) { return s.isEmpty() ? QStringLiteral("?") : s; };
    return orUnknown(version) + QStringLiteral(" (") + orUnknown(build) + u')';
}

ServerRestartPlan ServerRestarter::plan(const EmbeddedServerHealth &health) const
{
    // A health answer without a version counts as up to date. Otherwise the whole text must match:
    // version 1.4 with build 20 is compared as "1.4 (20)", and a difference in either direction
    // leads to a restart.
    if (!health.bundleVersion || *health.bundleVersion == versionText(m_appVersion, m_appBuild))
        return ServerRestartPlan::UpToDate;
    const auto confirmed = m_defaults.optionalString(QString::fromLatin1(kConfirmedUpdateBuildKey));
    // A confirmation counts only for the build now running; an empty build is matched as "?", as
    // versionText writes it.
    if (confirmed && *confirmed == (m_appBuild.isEmpty() ? QStringLiteral("?") : m_appBuild))
        return ServerRestartPlan::RestartNow;
    return health.live != 0 ? ServerRestartPlan::RestartWhenIdle : ServerRestartPlan::RestartNow;
}

void ServerRestarter::checkAfterLaunch()
{
    if (m_waiting)
        return;
    QCoro::connect(check(), this, [] {});
}

QCoro::Task<void> ServerRestarter::check()
{
    QPointer<ServerRestarter> self(this);
    const std::optional<EmbeddedServerHealth> health = co_await m_health();
    if (!self)
        co_return;
    if (!health) {
        qCInfo(lcEmbedded, "Server restart: no health answer, leaving the server alone");
        co_return;
    }
    switch (plan(*health)) {
    case ServerRestartPlan::UpToDate:
        qCInfo(lcEmbedded, "Server restart: the server runs the app's version");
        break;
    case ServerRestartPlan::RestartNow:
        co_await restartServer();
        break;
    case ServerRestartPlan::RestartWhenIdle:
        co_await waitUntilIdle();
        break;
    }
}

QCoro::Task<void> ServerRestarter::waitUntilIdle()
{
    if (m_waiting)
        co_return;
    setWaiting(true);
    qCInfo(lcEmbedded, "Server restart: waiting for running sessions to end");
    QPointer<ServerRestarter> self(this);
    // cancelWait() only raises the counter, so m_waiting stays true until the loop wakes and sees
    // the difference. A new wait requested in between returns at once.
    const quint64 generation = m_waitGeneration;
    while (true) {
        co_await sleep(m_clock, kIdlePollMs);
        if (!self)
            co_return;
        if (m_waitGeneration != generation)
            break;
        const std::optional<EmbeddedServerHealth> health = co_await m_health();
        if (!self)
            co_return;
        if (m_waitGeneration != generation)
            break;
        // No answer is not taken as idle; the next poll asks again.
        if (!health)
            continue;
        const ServerRestartPlan next = plan(*health);
        if (next == ServerRestartPlan::UpToDate) {
            qCInfo(lcEmbedded, "Server restart: the server now runs the app's version");
            break;
        }
        // Reached when no session is live any more, or when the confirmation for this build was
        // stored during the wait.
        if (next == ServerRestartPlan::RestartNow) {
            co_await restartServer();
            if (!self)
                co_return;
            break;
        }
    }
    setWaiting(false);
}

QCoro::Task<void> ServerRestarter::restartServer()
{
    qCInfo(lcEmbedded, "Server restart: kickstarting the login item");
    QPointer<ServerRestarter> self(this);
    co_await m_loginItem.restart();
    if (!self)
        co_return;
    // Whatever answers on the port now must prove itself again.
    m_identity.reset();
    m_defaults.remove(QString::fromLatin1(kConfirmedUpdateBuildKey));
}

void ServerRestarter::setWaiting(bool waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    Q_EMIT waitingChanged(waiting);
}

} // namespace halvery
