/*
 * Runs the delay between key press and badges as a small state machine: commandDown() numbers a
 * delay and schedules it, delayElapsed() shows the badges only if that number is still pending,
 * and reset() returns to idle from either state.
 */
#include "store/shell/window/SessionBadgeHold.h"

namespace halvery {

SessionBadgeHold::SessionBadgeHold(qint64 delayMs, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_delayMs(delayMs)
    , m_clock(clock ? clock : &Clock::system())
{
}

SessionBadgeHold::~SessionBadgeHold()
{
    m_delayTask.cancel();
}

void SessionBadgeHold::commandDown(qint64 timestampMs)
{
    Q_UNUSED(timestampMs)
    if (m_isShown || m_pendingGeneration)
        return;
    const qint64 generation = ++m_generation;
    setPending(generation);
    m_delayTask.cancel();
    // Guards against a callback that runs after this object is gone.
    QPointer<SessionBadgeHold> self(this);
    m_delayTask = m_clock->schedule(std::max<qint64>(m_delayMs, 0), [self, generation] {
        if (self)
            self->delayElapsed(generation);
    });
}

void SessionBadgeHold::delayElapsed(qint64 generation)
{
    if (m_pendingGeneration != generation)
        return;
    m_delayTask.cancel();
    m_pendingGeneration.reset();
    m_isShown = true;
    Q_EMIT changed();
}

void SessionBadgeHold::reset()
{
    m_delayTask.cancel();
    // Read before the fields are cleared, so a reset from idle emits nothing.
    const bool notify = m_pendingGeneration || m_isShown;
    m_pendingGeneration.reset();
    m_isShown = false;
    if (notify)
        Q_EMIT changed();
}

void SessionBadgeHold::setPending(std::optional<qint64> generation)
{
    if (m_pendingGeneration == generation)
        return;
    m_pendingGeneration = generation;
    Q_EMIT changed();
}

} // namespace halvery
