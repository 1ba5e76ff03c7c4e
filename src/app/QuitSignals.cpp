/*
 * SIGINT and SIGHUP are turned into an ordinary event-loop callback. The handler only writes the
 * signal's number to a process-wide pipe, and a socket notifier reads it back, emits the signal
 * and runs the callback, where any code may run.
 */
#include "app/QuitSignals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcQuitSignals, "io.corbelt.quorvane.signals")

int g_pipe[2] = { -1, -1 };

void onQuitSignal(int signal)
{
    // The write may change errno under the code that was interrupted, so it is put back.
    const int saved = errno;
    const char byte = char(signal);
    // Async-signal-safe: one write(2) to the non-blocking pipe.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}
} // namespace

QuitSignals::QuitSignals(std::function<void()> onSignal, QObject *parent)
    : QObject(parent)
    , m_onSignal(onSignal ? std::move(onSignal) : [] { QCoreApplication::quit(); })
{
    // The pipe comes before the handlers, which write to it; on failure the signals keep their
    // present handling. A later object reuses the open pipe.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcQuitSignals) << "No signal pipe; Ctrl+C ends the app without saving drafts";
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        ssize_t n = 0;
        int last = 0;
        // Reads until the non-blocking pipe is empty, so signals that piled up give one callback,
        // with the last number.
        while ((n = ::read(g_pipe[0], buffer, sizeof buffer)) > 0)
            last = buffer[n - 1];
        Q_EMIT received(last);
        m_onSignal();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace halvery
