/*
 * Saves drafts along two paths that share the globals below. An ordinary quit flushes from
 * aboutToQuit; a SIGTERM travels from the handler through a pipe and a notifier to
 * terminateAfterFlush(), because saving is not allowed inside a signal handler. install() needs an
 * existing application object.
 */
#include "store/cache/DraftQuitFlush.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSocketNotifier>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDraftFlush, "io.corbelt.quorvane.draft-flush")

namespace halvery {

namespace {

DraftQuitFlush::Stores g_stores;
int g_boundMs = 5000;
int g_pipe[2] = { -1, -1 };
QSocketNotifier *g_notifier = nullptr;
QMetaObject::Connection g_quitConnection;
std::atomic<bool> g_terminating { false };

void onSigterm(int)
{
    // The interrupted code may be about to read errno, so the write below must not leave its own
    // value there.
    const int saved = errno;
    const char byte = 1;
    // Async-signal-safe: only write(2) to the non-blocking pipe.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void terminateAfterFlush()
{
    char buffer[16];
    // Empties the pipe, or the notifier would keep firing. Several signals may be drained at once,
    // and the exchange below lets just the first one act.
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) { }
    if (g_terminating.exchange(true))
        return;
    // However the flush or the shutdown behaves, the process ends in time.
    std::thread([bound = g_boundMs] {
        // Counts from before the flush, so a flush that blocks is bounded too.
        std::this_thread::sleep_for(std::chrono::milliseconds(bound));
        qCWarning(lcDraftFlush) << "Shutdown after SIGTERM took too long; exiting";
        ::_exit(0);
    }).detach();
    // g_terminating is already set, so the aboutToQuit that follows exit() does not flush a second
    // time.
    DraftQuitFlush::flush();
    QCoreApplication::exit(0);
}

} // namespace

void DraftQuitFlush::install(Stores stores, int boundMs)
{
    g_stores = std::move(stores);
    g_boundMs = boundMs;
    auto *app = QCoreApplication::instance();
    Q_ASSERT(app);

    // A repeated install() replaces the earlier hook and notifier but keeps the pipe.
    QObject::disconnect(g_quitConnection);
    g_quitConnection = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
        if (!g_terminating.load())
            flush();
    });

    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcDraftFlush) << "No signal pipe; SIGTERM will not flush drafts";
        return;
    }
    delete g_notifier;
    g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
    QObject::connect(g_notifier, &QSocketNotifier::activated, app, [] { terminateAfterFlush(); });

    // The handler is set last, when the pipe it writes to exists.
    struct sigaction action = {};
    action.sa_handler = onSigterm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

void DraftQuitFlush::flush()
{
    const QList<DraftFlushTarget *> stores = g_stores ? g_stores() : QList<DraftFlushTarget *>();
    for (DraftFlushTarget *store : stores) {
        if (store)
            store->saveOpenDrafts();
    }
}

} // namespace halvery
