#pragma once

// The one frame timer of the working indicators that pulse: hosts that paint
// indicators say whether they have one pulsing; while at least one such host
// is on screen (shown, its window not minimized), a frame each time the drawn
// pulse takes a step (on the injectable clock; a frame between two steps would
// draw the same pixels) asks each of them to repaint its indicators, and
// nothing else. With none, the timer is idle. The pulse's phase is the clock's
// monotonic time, so every indicator pulses in step. One instance per clock,
// shared by its hosts.

#include "net/Clock.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace halvery {

class WorkingPulseFrames
{
public:
    // The half period every host's indicators pulse with.
    static constexpr double kHalfPeriod = 0.7;
    // The longest wait between two frames (around the pulse's turns).
    [[nodiscard]] static qint64 longestFrameGapMs();

    explicit WorkingPulseFrames(Clock &clock);
    ~WorkingPulseFrames();

    // The instance of `clock`, alive while a host holds it.
    [[nodiscard]] static std::shared_ptr<WorkingPulseFrames> forClock(Clock &clock);

    // `host` has pulsing indicators (or no longer has); `repaint` updates
    // just their rectangles. A host that was hidden calls this again when
    // shown, so the frames start again.
    void setPulsing(QWidget *host, bool pulsing, std::function<void()> repaint);
    void remove(QWidget *host);

    [[nodiscard]] qint64 pulseMs() const { return m_clock.monotonicMs(); }
    [[nodiscard]] bool isRunning() const { return m_frame.isActive(); }
    // Frames run so far (for tests and benchmarks).
    [[nodiscard]] quint64 frameCount() const { return m_frames; }

    // Whether indicators may move: the app's animations preference and the
    // desktop's animation setting both allow it.
    [[nodiscard]] static bool motionAllowed();

    // Runs one frame now.
    void frame();

private:
    struct Host
    {
        QPointer<QWidget> widget;
        std::function<void()> repaint;
        bool pulsing = false;
    };
    [[nodiscard]] bool anyVisiblePulsing() const;
    void schedule();

    Clock &m_clock;
    QList<Host> m_hosts;
    TimerHandle m_frame;
    quint64 m_frames = 0;
};

} // namespace halvery
