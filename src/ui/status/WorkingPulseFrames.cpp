#include "ui/status/WorkingPulseFrames.h"

#include "ui/status/WorkingIndicator.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/DesktopMotion.h"

#include <map>

namespace halvery {

namespace {

std::map<const Clock *, std::weak_ptr<WorkingPulseFrames>> &instances()
{
    static std::map<const Clock *, std::weak_ptr<WorkingPulseFrames>> map;
    return map;
}

// A host on screen: shown, in a window that is not minimized (a minimized window's
// widgets still read as visible; they get a spontaneous show event when it comes back).
bool onScreen(const QWidget *widget)
{
    return widget && widget->isVisible() && !widget->window()->isMinimized();
}

} // namespace

WorkingPulseFrames::WorkingPulseFrames(Clock &clock)
    : m_clock(clock)
{
}

WorkingPulseFrames::~WorkingPulseFrames()
{
    m_frame.cancel();
    auto &map = instances();
    const auto it = map.find(&m_clock);
    if (it != map.end() && it->second.expired())
        map.erase(it);
}

std::shared_ptr<WorkingPulseFrames> WorkingPulseFrames::forClock(Clock &clock)
{
    auto &map = instances();
    if (std::shared_ptr<WorkingPulseFrames> existing = map[&clock].lock())
        return existing;
    auto made = std::make_shared<WorkingPulseFrames>(clock);
    map[&clock] = made;
    return made;
}

qint64 WorkingPulseFrames::longestFrameGapMs()
{
    // The gap across the smallest look: from its first step to the first
    // step back, a whole half period apart at most.
    return WorkingIndicator::msToNextStep(qint64(1000 * kHalfPeriod), kHalfPeriod) * 2;
}

bool WorkingPulseFrames::motionAllowed()
{
    return AppLook::current().animationsEnabled() && !desktopReducesMotion();
}

void WorkingPulseFrames::setPulsing(QWidget *host, bool pulsing, std::function<void()> repaint)
{
    bool found = false;
    for (Host &h : m_hosts) {
        if (h.widget == host) {
            h.pulsing = pulsing;
            h.repaint = std::move(repaint);
            found = true;
            break;
        }
    }
    if (!found)
        m_hosts.append(Host { host, std::move(repaint), pulsing });
    schedule();
}

void WorkingPulseFrames::remove(QWidget *host)
{
    m_hosts.removeIf([host](const Host &h) { return h.widget == host || !h.widget; });
    if (!anyVisiblePulsing())
        m_frame.cancel();
}

bool WorkingPulseFrames::anyVisiblePulsing() const
{
    if (!motionAllowed())
        return false;
    for (const Host &h : m_hosts) {
        if (h.pulsing && onScreen(h.widget))
            return true;
    }
    return false;
}

void WorkingPulseFrames::schedule()
{
    if (m_frame.isActive())
        return;
    if (!anyVisiblePulsing())
        return;
    m_frame = m_clock.schedule(WorkingIndicator::msToNextStep(pulseMs(), kHalfPeriod), [this] {
        m_frame = TimerHandle();
        frame();
    });
}

void WorkingPulseFrames::frame()
{
    ++m_frames;
    m_hosts.removeIf([](const Host &h) { return !h.widget; });
    if (motionAllowed()) {
        // A repaint may change the hosts: work on a copy.
        const QList<Host> hosts = m_hosts;
        for (const Host &h : hosts) {
            if (h.pulsing && onScreen(h.widget) && h.repaint)
                h.repaint();
        }
    }
    schedule();
}

} // namespace halvery
