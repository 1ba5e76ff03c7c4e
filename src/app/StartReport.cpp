/*
 * Once the window has painted for the first time, watches the sidebar list's viewport for paints
 * and, when one has drawn rows, prints one line of timings and ends the event loop. finish() is
 * reached from three sides: no list in the window, rows painted, or the wait running out.
 * m_finished lets only the first of them report.
 */
#include "app/StartReport.h"

#include "app/MainWindow.h"
#include "ui/sidebar/SidebarListView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QTimer>

#include <cstdio>

#include <sys/resource.h>

namespace halvery {

namespace {

constexpr int kListedWaitMs = 10'000;

} // namespace

// Only a reference to `started` is kept, so the caller's timer must outlive this object. The
// window owns the report.
StartReport::StartReport(MainWindow *window, const QElapsedTimer &started)
    : QObject(window)
    , m_started(started)
    , m_window(window)
{
    connect(window, &MainWindow::firstPainted, this, &StartReport::onFirstPaint);
}

void StartReport::onFirstPaint()
{
    m_firstPaintMs = m_started.elapsed();
    m_list = m_window ? m_window->findChild<SidebarListView *>(QStringLiteral("sidebar.list")) : nullptr;
    if (!m_list) {
        finish(-1, 0);
        return;
    }
    m_list->viewport()->installEventFilter(this);
    // The paint just done may already have drawn the rows, and no other need follow, so look once
    // without waiting for an event.
    checkRows();
    // Not cancelled when rows come in time: finish() then returns at once.
    QTimer::singleShot(kListedWaitMs, this, [this] { finish(-1, 0); });
}

bool StartReport::eventFilter(QObject *watched, QEvent *event)
{
    // The rows a paint drew are known once it is done: look right after it.
    if (event->type() == QEvent::Paint && m_list && watched == m_list->viewport() && !m_checkQueued) {
        // Several paints before the queued call runs share one check; checkRows() clears the flag.
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &StartReport::checkRows, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void StartReport::checkRows()
{
    m_checkQueued = false;
    if (m_list && m_list->paintedRowCount() > 0)
        finish(m_started.elapsed(), m_list->paintedRowCount());
}

void StartReport::finish(qint64 listedMs, int rows)
{
    if (m_finished)
        return;
    m_finished = true;
    // Started only to read the monotonic clock: its reference is the moment of start().
    QElapsedTimer now;
    now.start();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    rusage thread {};
    getrusage(RUSAGE_THREAD, &thread);
    // User plus system time in milliseconds: 0 s and 90,000 µs user with 0 s and 8,200 µs system
    // gives 98.2.
    const auto ms = [](const rusage &u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0
            + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    };
    std::printf("first-paint-ms=%lld peak-rss-kb=%ld listed-paint-ms=%lld listed-rows=%d listed-at-ms=%lld "
                "main-cpu-ms=%.1f proc-cpu-ms=%.1f\n",
        static_cast<long long>(m_firstPaintMs), usage.ru_maxrss, static_cast<long long>(listedMs), rows,
        static_cast<long long>(listedMs >= 0 ? now.msecsSinceReference() : -1), ms(thread), ms(usage));
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace halvery
