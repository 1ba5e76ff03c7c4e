/*
 * Watches for dropped frames only while the user is active. Input events reach noteActivity(),
 * which records the time and queues startLink(); that begins the frame ticks, and frame() feeds
 * them to the detector and passes bursts to the callback. watchActivityWindow() and frame() both
 * call stopLink() once no activity has come for kActivityWindowNs. The mutex covers the activity
 * time and source and the running and pending flags; the link, timer and detector are used without
 * it, so they belong to this object's thread.
 */
#include "store/diagnostics/FrameDropMonitor.h"

#include "store/diagnostics/PerfContext.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

bool appHasVisibleWindow()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Without a GUI application there are no windows to ask about, so the answer is no.
    if (!app || QGuiApplication::applicationState() == Qt::ApplicationHidden)
        return false;
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
        [](const QWindow *w) { return w->isVisible() && w->windowState() != Qt::WindowMinimized; });
}

quint64 screenInterval()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 0.0;
    // A missing screen or a rate below 1 Hz counts as 60 Hz, giving 16,666,667 ns.
    return quint64(std::llround(1e9 / (rate >= 1.0 ? rate : 60.0)));
}

} // namespace

FrameDropMonitor::FrameDropMonitor(
    std::function<void(const FrameBurstDetector::Burst &)> onBurst, Hooks hooks, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_onBurst(std::move(onBurst))
    , m_hooks(std::move(hooks))
    , m_clock(clock)
{
}

FrameDropMonitor::~FrameDropMonitor()
{
    // The application object may already be gone when this runs.
    if (m_started && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void FrameDropMonitor::start()
{
    // A second call would connect the state handler again.
    if (m_started)
        return;
    m_started = true;
    // Filtering on the application object shows this monitor the events of all objects in the
    // application's thread. Nothing ticks yet; the first activity starts the link.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationHidden)
                stopLink();
        });
    }
}

std::optional<QString> FrameDropMonitor::inputSource(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        return QStringLiteral("input mouseDown");
    case QEvent::MouseMove:
        // Plain pointer movement is not activity; only a move with the left button held counts.
        if (static_cast<const QMouseEvent &>(event).buttons() & Qt::LeftButton)
            return QStringLiteral("input mouseDragged");
        return std::nullopt;
    case QEvent::KeyPress:
        return QStringLiteral("input keyDown");
    case QEvent::Wheel:
        return QStringLiteral("input scrollWheel");
    default:
        return std::nullopt;
    }
}

bool FrameDropMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // Input goes to windows first; only those are counted, not every widget
    // the event propagates through.
    if (watched && watched->isWindowType()) {
        if (const std::optional<QString> source = inputSource(*event))
            noteActivity(*source);
    }
    // The event is only observed; the base class returns false, so delivery goes on.
    return QObject::eventFilter(watched, event);
}

void FrameDropMonitor::noteActivity(const QString &source)
{
    const quint64 now = perfUptimeNs(m_clock);
    {
        std::lock_guard lock(m_mutex);
        m_lastActivityAt = now;
        m_lastActivitySource = source;
        // A burst of input queues one startLink() at most. The activity time is updated before
        // this return, which is how a running link has its deadline extended.
        if (m_isRunning || m_isStartPending)
            return;
        m_isStartPending = true;
    }
    // Queued so that the link and its timer are set up on this object's thread, even if the
    // activity was noted on another one.
    QMetaObject::invokeMethod(this, &FrameDropMonitor::startLink, Qt::QueuedConnection);
}

bool FrameDropMonitor::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_isRunning;
}

QString FrameDropMonitor::lastActivitySource() const
{
    std::lock_guard lock(m_mutex);
    return m_lastActivitySource;
}

quint64 FrameDropMonitor::lastActivityAt() const
{
    std::lock_guard lock(m_mutex);
    return m_lastActivityAt;
}

bool FrameDropMonitor::canRun() const
{
    // The hook, when set, replaces the window check entirely.
    return m_hooks.canRun ? m_hooks.canRun() : appHasVisibleWindow();
}

void FrameDropMonitor::startLink()
{
    {
        std::lock_guard lock(m_mutex);
        // Cleared before the checks below can return; left set, it would make noteActivity() skip
        // each later start.
        m_isStartPending = false;
    }
    if (m_linked || !canRun())
        return;
    m_interval = m_hooks.frameInterval ? m_hooks.frameInterval() : screenInterval();
    if (m_interval == 0)
        return;
    // A new link starts with no previous frame, so the idle time before it is not counted as a
    // gap.
    m_detector = {};
    m_lastFrameTime.reset();
    m_linked = true;
    if (m_hooks.usesTimer) {
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        // Timer intervals are whole milliseconds: 16,666,667 ns becomes 16, and anything under 1
        // ms becomes 1. The detector still gets the exact m_interval as the duration.
        m_timer->setInterval(int(qMax<quint64>(1, m_interval / 1'000'000u)));
        connect(m_timer, &QTimer::timeout, this, [this] { frame(perfUptimeNs(m_clock), m_interval); });
        m_timer->start();
    }
    {
        std::lock_guard lock(m_mutex);
        m_isRunning = true;
    }
    watchActivityWindow();
}

void FrameDropMonitor::watchActivityWindow()
{
    // Drops the earlier wait, so one watch at most is scheduled.
    m_expiry.cancel();
    if (!m_linked)
        return;
    const quint64 deadline = lastActivityAt() + kActivityWindowNs;
    const quint64 now = perfUptimeNs(m_clock);
    if (now >= deadline) {
        stopLink();
        return;
    }
    // New activity moves the deadline; the watch just looks again then.
    const qint64 waitMs = qint64((deadline - now + 999'999u) / 1'000'000u);
    // The wait is rounded up to whole milliseconds: 1,500,000 ns left gives 2 ms. Rounding down
    // would wake before the deadline and look again for nothing.
    m_expiry = m_clock.schedule(waitMs, [this] { watchActivityWindow(); });
}

void FrameDropMonitor::frame(quint64 at, quint64 duration)
{
    if (!m_linked)
        return;
    // Checked on each frame too, so hiding the windows ends the link without waiting for the
    // deadline.
    if (!canRun() || perfUptimeNs(m_clock) >= lastActivityAt() + kActivityWindowNs) {
        stopLink();
        return;
    }
    // A gap as long as the whole activity window is a pause rather than late frames, so the
    // detector restarts and any unfinished run is discarded.
    if (m_lastFrameTime && at > *m_lastFrameTime && at - *m_lastFrameTime > kActivityWindowNs - 1)
        m_detector = {};
    m_lastFrameTime = at;
    if (const std::optional<FrameBurstDetector::Burst> burst = m_detector.frame(at, duration); burst && m_onBurst)
        m_onBurst(*burst);
}

void FrameDropMonitor::stopLink()
{
    // Runs before the linked test, so a waiting watch is cancelled in either case.
    m_expiry.cancel();
    if (!m_linked)
        return;
    m_linked = false;
    // Stopping may run inside the timer's own tick: it goes after that.
    if (QTimer *timer = std::exchange(m_timer, nullptr)) {
        timer->stop();
        timer->deleteLater();
    }
    m_lastFrameTime.reset();
    {
        std::lock_guard lock(m_mutex);
        m_isRunning = false;
    }
    // The unfinished run is read before the detector is cleared, or it would be lost. The callback
    // comes last, outside the lock, when the monitor is already fully stopped, so it may call
    // isRunning() or note new activity.
    const std::optional<FrameBurstDetector::Burst> pending = m_detector.pending();
    m_detector = {};
    if (pending && m_onBurst)
        m_onBurst(*pending);
}

} // namespace halvery
