#pragma once

// After the app updated itself the local server may still run the old
// version. Once per launch the app asks the server's health and restarts the
// login item when the versions differ: at once when no session is live or the
// user already agreed that running sessions may end, else once they have.

#include "net/Clock.h"
#include "net/local/EmbeddedServerHealthProbe.h"

#include <QtCore/QObject>

#include <functional>

namespace halvery {

class DefaultsStore;
class EmbeddedServerIdentity;
class EmbeddedServerLoginItem;

enum class ServerRestartPlan { UpToDate, RestartNow, RestartWhenIdle };

class ServerRestarter : public QObject
{
    Q_OBJECT

public:
    using HealthSource = std::function<QCoro::Task<std::optional<EmbeddedServerHealth>>()>;

    static constexpr const char *kConfirmedUpdateBuildKey = "confirmedUpdateBuild";
    static constexpr qint64 kHealthTimeoutMs = 2000;
    static constexpr qint64 kIdlePollMs = 60'000;

    // `health` defaults to the local server's health probe through `identity`.
    ServerRestarter(EmbeddedServerLoginItem &loginItem, EmbeddedServerIdentity &identity, DefaultsStore &defaults,
        QString appVersion, QString appBuild, Clock &clock = Clock::system(), HealthSource health = {},
        QObject *parent = nullptr);

    // "<version> (<build>)", each "?" when unknown.
    [[nodiscard]] static QString versionText(const QString &version, const QString &build);

    [[nodiscard]] ServerRestartPlan plan(const EmbeddedServerHealth &health) const;
    [[nodiscard]] bool isWaiting() const { return m_waiting; }

    // Starts `check()` unless a wait for idle already runs.
    void checkAfterLaunch();
    QCoro::Task<void> check();
    // Asks again every minute until the server can be restarted or runs the
    // app's version. One wait at a time.
    QCoro::Task<void> waitUntilIdle();
    // Restarts the login item, forgets the server's proven identity, and
    // removes the update confirmation.
    QCoro::Task<void> restartServer();
    // Ends a running wait at its next wake-up.
    void cancelWait() { ++m_waitGeneration; }

Q_SIGNALS:
    void waitingChanged(bool waiting);

private:
    void setWaiting(bool waiting);

    EmbeddedServerLoginItem &m_loginItem;
    EmbeddedServerIdentity &m_identity;
    DefaultsStore &m_defaults;
    QString m_appVersion;
    QString m_appBuild;
    Clock &m_clock;
    HealthSource m_health;
    bool m_waiting = false;
    quint64 m_waitGeneration = 0;
};

} // namespace halvery
