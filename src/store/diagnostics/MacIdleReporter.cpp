/*
 * Tells servers how long the user has been idle, in a loop where each tick asks the idle source
 * and schedules the next. The answer passes through a callback into the pass over the hub's
 * connections, which compares it with what each store was last told. Throttles are keyed by store,
 * so servers advance independently and their state survives a change of hub.
 */
#include "store/diagnostics/MacIdleReporter.h"

#include "platform/IdleTimeSource.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "wire/messages/AppToServer.h"

#include <QtCore/QSet>

#include <cmath>

namespace halvery {

MacIdleReporter::MacIdleReporter(IdleTimeSource &source, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_clock(clock)
{
}

MacIdleReporter::~MacIdleReporter() = default;

void MacIdleReporter::attach(ServerHub *hub)
{
    m_hub = hub;
    if (std::exchange(m_attached, true))
        return;
    tick();
    scheduleTick();
}

void MacIdleReporter::scheduleTick()
{
    m_ticker = m_clock.schedule(kTickMs, [this] {
        tick();
        scheduleTick();
    });
}

void MacIdleReporter::tick()
{
    if (!m_hub)
        return;
    m_source.read(this, [this](std::optional<double> idle) {
        if (idle)
            report(*idle);
    });
}

void MacIdleReporter::report(double idleSeconds)
{
    if (!m_hub)
        return;
    const double now = m_clock.nowMs();
    const double idle = qMax(0.0, idleSeconds);
    // Unlike the idle time, this moment stands still while the user is away: idle 40 s at 100000
    // ms and idle 50 s at 110000 ms both give 60000.
    const double lastInput = now - idle * 1000.0;
    QSet<const AppStore *> present;
    for (ServerConnection *connection : m_hub->connections()) {
        AppStore &store = connection->store();
        present.insert(&store);
        MacIdleThrottle throttle = m_throttles.value(&store);
        if (!store.connection().isOnline()) {
            // Empty fields make the next online pass due at once.
            throttle = {};
        } else {
            const bool due = !throttle.lastSentAt || !throttle.lastSentInputAt
                || (now - *throttle.lastSentAt >= kMinimumGapMs
                    && std::abs(lastInput - *throttle.lastSentInputAt) >= kInputMoveMs);
            if (due) {
                throttle.lastSentAt = now;
                throttle.lastSentInputAt = lastInput;
                if (!store.isReadOnly())
                    store.send(AppToServer { AppToServer::MacIdle { qint64(std::floor(idle)) } });
            }
        }
        m_throttles.insert(&store, throttle);
    }
    // Forgets stores that left the hub; the keys are only compared, never dereferenced.
    for (auto it = m_throttles.begin(); it != m_throttles.end();) {
        if (present.contains(it.key()))
            ++it;
        else
            it = m_throttles.erase(it);
    }
}

} // namespace halvery
