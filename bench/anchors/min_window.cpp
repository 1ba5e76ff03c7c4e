// The cold-start anchor: a minimal Qt Widgets window with a menu bar, a
// 200-row list and a text editor, built the plain way. It prints how long it
// took from main() to its first painted frame, and the system's monotonic
// clock then (for the spawn-to-paint time), as the app's start report does,
// and quits. Like the app's report it looks right after the paint of its
// list's rows, once the frame they are in is done: the window's own paint
// event comes before its children are painted ("top-paint-ms" says when).
// bench_cold_start runs it beside the app in the same minute. With --stay it
// reports and stays open, the anchor of scripts/idle-cpu (a window at rest).

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QStringListModel>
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
    window.resize(1180, 760);
    window.show();
    return QApplication::exec();
}
