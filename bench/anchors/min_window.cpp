// The cold-start anchor: a minimal Qt Widgets window with a menu bar, a
// 200-row list and a text editor, built the plain way. It prints how long it
// took from main() to its first paint, and the system's monotonic clock at
// that paint (for the spawn-to-paint time), as the app's start report does,
// and quits. bench_cold_start runs it beside the app in the same minute.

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
    explicit Window(const QElapsedTimer &started)
        : m_started(started)
    {
    }

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QMainWindow::event(event);
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QElapsedTimer now;
            now.start();
            rusage usage {};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("first-paint-ms=%lld peak-rss-kb=%ld painted-at-ms=%lld\n",
                static_cast<long long>(m_started.elapsed()), usage.ru_maxrss,
                static_cast<long long>(now.msecsSinceReference()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return handled;
    }

private:
    const QElapsedTimer &m_started;
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    Window window(started);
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
    window.resize(1180, 760);
    window.show();
    return QApplication::exec();
}
