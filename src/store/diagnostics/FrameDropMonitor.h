#pragma once

// Detects runs of late frames while the user works with the app or data
// arrives from a server. A precise timer at the screen's refresh interval
// stands in for the display's frame clock: it runs only within 2 s of the
// latest activity, only while the app is not hidden and has a visible
// window, and each tick is a frame whose duration is the interval; a GUI
// thread that is busy makes the ticks late. Activity comes from the app's
// input events (press, drag, key, wheel), from the context tracker
// ("selection or pane") and from every live message ("wire").
// noteActivity() may be called from any thread; the rest is GUI thread only.

#include "net/Clock.h"
#include "store/diagnostics/FrameBurstDetector.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;

namespace halvery {

struct FrameDropMonitorHooks
{
    // Whether frames can be watched now (not hidden, a visible window);
    // none: the application's state and windows.
    std::function<bool()> canRun;
    // The frame interval in ns; none: the primary screen's refresh rate.
    std::function<quint64()> frameInterval;
    // Whether a live timer produces the frames; tests feed frame() instead.
    bool usesTimer = true;
};

class FrameDropMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr quint64 kActivityWindowNs = 2'000'000'000u;

    using Hooks = FrameDropMonitorHooks;

    FrameDropMonitor(std::function<void(const FrameBurstDetector::Burst &)> onBurst, Hooks hooks = {},
        Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~FrameDropMonitor() override;

    // Watches the app's input events and its hiding. Starts no frames.
    void start();

    // Any thread: notes activity now; starts the frames (on the GUI thread,
    // one start scheduled at a time) when they are not running.
    void noteActivity(const QString &source);

    // One frame at `at` lasting `duration` (ns).
    void frame(quint64 at, quint64 duration);
    void stopLink();
    void startLink();

    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] QString lastActivitySource() const;

    // The source name of an input event, none for other events.
    [[nodiscard]] static std::optional<QString> inputSource(const QEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] bool canRun() const;
    [[nodiscard]] quint64 lastActivityAt() const;
    void watchActivityWindow();

    std::function<void(const FrameBurstDetector::Burst &)> m_onBurst;
    Hooks m_hooks;
    Clock &m_clock;
    FrameBurstDetector m_detector;
    bool m_linked = false;
    bool m_started = false;
    QTimer *m_timer = nullptr;
    quint64 m_interval = 0;
    std::optional<quint64> m_lastFrameTime;
    TimerHandle m_expiry;

    mutable std::mutex m_mutex;
    quint64 m_lastActivityAt = 0;
    QString m_lastActivitySource;
    bool m_isRunning = false;
    bool m_isStartPending = false;
};

} // namespace halvery
