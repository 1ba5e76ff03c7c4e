#include "ui/status/StatusBadgeMotion.h"

#include "ui/status/WorkingIndicator.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

namespace halvery {

StatusBadgeMotion::StatusBadgeMotion(QObject *parent, Clock *clock)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::system())
{
}

bool StatusBadgeMotion::animationsEnabled() const
{
    return m_animationsOverride.value_or(AppLook::current().animationsEnabled());
}

StatusBadge::Motion StatusBadgeMotion::motion(const QString &key, const StatusBadge &badge)
{
    const qint64 now = m_clock.monotonicMs();
    StatusBadge::Motion out;
    out.elapsedMs = now;
    out.animate = animationsEnabled();

    auto it = m_seen.find(key);
    if (it == m_seen.end()) {
        it = m_seen.insert(key, Seen { badge.requestID, std::nullopt });
    } else if (badge.requestID != it->requestID) {
        it->requestID = badge.requestID;
        // Only a new request bounces; with animations off the symbol stays still.
        it->bounceStartMs = badge.requestID && out.animate ? std::optional<qint64>(now) : std::nullopt;
    }
    if (badge.bounces() && it->bounceStartMs) {
        const qint64 since = now - *it->bounceStartMs;
        if (since < StatusBadge::kBounceMs)
            out.bounceElapsedMs = since;
        else
            it->bounceStartMs.reset();
    }
    if (out.animate && (badge.pulses() || out.bounceElapsedMs)) {
        // A bounce moves every frame; a pulse only when its drawn dot takes
        // its next step.
        const qint64 delay = out.bounceElapsedMs
            ? qint64(kFrameMs)
            : WorkingIndicator::msToNextStep(now,
                badge.light == StatusLight::working ? StatusBadge::kWorkingHalfPeriod
                                                    : StatusBadge::kBackgroundHalfPeriod);
        if (!m_frame.isActive() || now + delay < m_frameAt) {
            m_frameAt = now + delay;
            m_frame = m_clock.schedule(delay, [self = QPointer<StatusBadgeMotion>(this)] {
                if (self)
                    self->onTick();
            });
        }
    }
    return out;
}

void StatusBadgeMotion::retainOnly(const QSet<QString> &keys)
{
    m_seen.removeIf([&keys](const auto &it) { return !keys.contains(it.key()); });
}

void StatusBadgeMotion::onTick()
{
    // The paint this frame asks for schedules the next one, when it still
    // shows something animated.
    m_frame.cancel();
    if (!animationsEnabled())
        return;
    Q_EMIT frame();
}

} // namespace halvery
