/*
 * Remembers whether the session bus answered, so callers can ask often: a success is kept for
 * good, a failure until kRetryAfterMs has passed.
 */
#include "platform/SessionBusReach.h"

#include <QtCore/QLoggingCategory>
#include <QtDBus/QDBusConnection>

namespace halvery {

namespace {

Q_LOGGING_CATEGORY(lcBus, "halvery.bus")

} // namespace

SessionBusReach::SessionBusReach(Clock &clock, Probe probe)
    : m_clock(clock)
    , m_probe(std::move(probe))
{
}

bool SessionBusReach::reachable()
{
    const qint64 now = m_clock.monotonicMs();
    // With kRetryAfterMs at 600000, a failure at 1000 stands up to 600999, and the call at 601000
    // probes again.
    if (m_reachable && (*m_reachable || now - m_triedAt < kRetryAfterMs))
        return *m_reachable;
    const bool first = m_tries == 0;
    ++m_tries;
    m_triedAt = now;
    m_reachable = m_probe && m_probe(first);
    if (!*m_reachable && !std::exchange(m_said, true))
        qCWarning(lcBus, "No session bus: the keyring, desktop notifications and the launcher badge are unavailable");
    return *m_reachable;
}

SessionBusReach &SessionBusReach::shared()
{
    static auto *reach = new SessionBusReach(Clock::system(), &SessionBusReach::probeSessionBus);
    return *reach;
}

bool SessionBusReach::probeSessionBus(bool first)
{
    if (first || QDBusConnection::sessionBus().isConnected())
        return QDBusConnection::sessionBus().isConnected();
    // connectToBus hands back an existing connection when the name is already taken, so each later
    // try uses a new serial to get a real attempt.
    static int serial = 0;
    const QString name = QStringLiteral("halvery-bus-probe-%1").arg(++serial);
    const bool connected = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name).isConnected();
    QDBusConnection::disconnectFromBus(name);
    return connected;
}

} // namespace halvery
