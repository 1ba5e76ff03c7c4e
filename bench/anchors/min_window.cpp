// The cold-start anchor: a minimal Qt Widgets window with a menu bar, a
// 200-row list and a text editor, built the plain way. It prints how long it
// took from main() to its first painted frame, and the system's monotonic
// clock then (for the spawn-to-paint time), as the app's start report does,
// and quits. Like the app's report it looks right after the paint of its
// list's rows, once the frame they are in is done: the window's own paint
// event comes before its children are painted ("top-paint-ms" says when).
// bench_cold_start runs it beside the app in the same minute. With --stay it
// reports and stays open, the anchor of scripts/idle-cpu (a window at rest).
// With --stay --pulse it also pulses one dot the size of the sidebar's working
// dot over its list, a look a step, as often as the app's pulse takes a step
// (the app's looks a half period, over its working half period): what one such
// dot costs a plain window on this machine, the idle check's anchor for an app
// that shows a working session. Only the app's constants are taken, no code.

#include "ui/status/StatusBadge.h"
#include "ui/status/WorkingIndicator.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QStringListModel>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSplitter>

#include <cstdio>

#include <sys/resource.h>

namespace {

class Window final : public QMainWindow
{
public:
    Window(const QElapsedTimer &started, bool stays)
        : m_started(started)
        , m_stays(stays)
    {
    }

    // Reports once the list has painted rows and the frame is done.
    void watch(QListView *list)
    {
        m_list = list;
        list->viewport()->installEventFilter(this);
    }

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QMainWindow::event(event);
        if (event->type() == QEvent::Paint && m_topPaintMs < 0)
            m_topPaintMs = m_started.elapsed();
        return handled;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_list && watched == m_list->viewport() && !m_reported) {
            m_reported = true;
            QMetaObject::invokeMethod(this, &Window::report, Qt::QueuedConnection);
        }
        return QMainWindow::eventFilter(watched, event);
    }

private:
    void report()
    {
        QElapsedTimer now;
        now.start();
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("first-paint-ms=%lld top-paint-ms=%lld peak-rss-kb=%ld painted-at-ms=%lld\n",
            static_cast<long long>(m_started.elapsed()), static_cast<long long>(m_topPaintMs), usage.ru_maxrss,
            static_cast<long long>(now.msecsSinceReference()));
        std::fflush(stdout);
        if (!m_stays)
            QCoreApplication::exit(0);
    }

    const QElapsedTimer &m_started;
    bool m_stays = false;
    QListView *m_list = nullptr;
    qint64 m_topPaintMs = -1;
    bool m_reported = false;
};

// A dot that takes one of the app's looks a step, from full to small and faint.
class PulsingDot final : public QWidget
{
public:
    explicit PulsingDot(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Paints its own background: a step repaints the dot alone, not the
        // list under it.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(10, 10, 12, 12);
        m_steps.setInterval(int(halvery::StatusBadge::kWorkingHalfPeriod * 1000 / kLooks));
        QObject::connect(&m_steps, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % (2 * kLooks);
            update();
        });
        m_steps.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const int look = m_step <= kLooks ? m_step : 2 * kLooks - m_step;
        const double scale = 1.0 - 0.36 / kLooks * look;
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 150, 20, 255 - 150 / kLooks * look));
        const double d = 8 * scale;
        p.drawEllipse(QRectF(6 - d / 2, 6 - d / 2, d, d));
    }

private:
    // Steps a half period: from full to small and faint, then back.
    static constexpr int kLooks = halvery::WorkingIndicator::kPulseSteps;
    QTimer m_steps;
    int m_step = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    Window window(started, QCoreApplication::arguments().contains(QStringLiteral("--stay")));
    for (const char *title : { "File", "Edit", "View", "Window", "Help" }) {
        QMenu *menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 0; i < 8; ++i)
            menu->addAction(QStringLiteral("Command %1").arg(i));
    }
    QStringList rows;
    for (int i = 0; i < 200; ++i)
        rows.append(QStringLiteral("Refactor the settings pages and move their models into the store (%1)").arg(i));
    QStringListModel model(rows);
    auto *split = new QSplitter(&window);
    auto *list = new QListView(split);
    list->setModel(&model);
    new QPlainTextEdit(split);
    window.setCentralWidget(split);
    window.watch(list);
    if (QCoreApplication::arguments().contains(QStringLiteral("--pulse")))
        new PulsingDot(list->viewport());
    window.resize(1180, 760);
    window.show();
    return QApplication::exec();
}
