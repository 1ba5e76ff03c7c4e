#pragma once

// The cold-start report behind HALVERY_EXIT_AFTER_FIRST_PAINT=1: once the
// first main window paints, and again once its sidebar has painted rows,
// the times since the program started and the peak memory go to standard
// output as one line, and the app quits:
//
//   first-paint-ms=310 peak-rss-kb=51234 listed-paint-ms=325 listed-rows=16 listed-at-ms=8126734
//   main-cpu-ms=98.2 proc-cpu-ms=127.5
//
// listed-paint-ms is -1 when the sidebar painted no row within 10 s (a
// server with no sessions and nothing cached). listed-at-ms is the system's
// monotonic clock at that moment (that of QElapsedTimer), for a parent that
// timed the program from its spawn. main-cpu-ms is the CPU time of the main
// thread and proc-cpu-ms that of every thread, both from the program's
// start (loading its libraries included).

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QElapsedTimer;

namespace halvery {

class MainWindow;
class SidebarListView;

class StartReport final : public QObject
{
    Q_OBJECT
public:
    StartReport(MainWindow *window, const QElapsedTimer &started);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onFirstPaint();
    void checkRows();
    void finish(qint64 listedMs, int rows);

    const QElapsedTimer &m_started;
    QPointer<MainWindow> m_window;
    QPointer<SidebarListView> m_list;
    qint64 m_firstPaintMs = -1;
    bool m_checkQueued = false;
    bool m_finished = false;
};

} // namespace halvery
