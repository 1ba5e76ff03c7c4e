#include "store/prefs/SettingsWriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <pthread.h>

Q_LOGGING_CATEGORY(lcSettingsWriter, "io.corbelt.quorvane.settings")

namespace halvery {

namespace {

std::mutex g_reportMutex;
SettingsWriter::FailureReport g_report;

void waitAtExit(int status, void *)
{
    if (SettingsWriter::shared().waitForIdle(SettingsWriter::kQuitWaitMs))
        return;
    // A write still runs: tearing down the libraries under it would crash
    // the exit. End here, with the status the process was ending with.
    qCWarning(lcSettingsWriter) << "Quit before the last settings were written";
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

SettingsWriter &SettingsWriter::shared()
{
    // Never destroyed: the process's end waits for it (below), and a static's
    // destructor may still hand it a write.
    static SettingsWriter *writer = new SettingsWriter;
    return *writer;
}

void SettingsWriter::waitAtProcessEnd()
{
    // The process's end runs its handlers in the reverse order they were
    // registered in: this wait comes before the teardown of what was set up
    // before it (the libraries' state the writes use), after the statics
    // made later are gone (whose destructors may still write).
    static const bool registered = [] {
        (void)shared();
        ::on_exit(waitAtExit, nullptr);
        return true;
    }();
    (void)registered;
}

SettingsWriter::SettingsWriter()
{
    m_thread = std::thread([this] { run(); });
    m_threadID = m_thread.get_id();
    m_thread.detach();
}

void SettingsWriter::post(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        ++m_posted;
    }
    m_wake.notify_one();
}

bool SettingsWriter::waitForIdle(int waitMs)
{
    if (isWriterThread())
        return true;
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_posted;
    return m_idle.wait_for(lock, std::chrono::milliseconds(waitMs), [this, target] { return m_done >= target; });
}

bool SettingsWriter::isWriterThread() const
{
    return std::this_thread::get_id() == m_threadID;
}

void SettingsWriter::run()
{
    pthread_setname_np(pthread_self(), "quorvane settings");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_jobs.empty() && m_holds == 0; });
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        job = nullptr; // what it held goes before the wait below ends
        lock.lock();
        ++m_done;
        m_idle.notify_all();
    }
}

void SettingsWriter::setFailureReport(FailureReport report)
{
    const std::lock_guard lock(g_reportMutex);
    g_report = std::move(report);
}

void SettingsWriter::reportFailure(const QString &path, const QString &message)
{
    qCWarning(lcSettingsWriter).noquote() << "Writing" << path << "failed:" << message;
    FailureReport report;
    {
        const std::lock_guard lock(g_reportMutex);
        report = g_report;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!report || !app)
        return;
    QMetaObject::invokeMethod(
        app, [report, path, message] { report(path, message); }, Qt::QueuedConnection);
}

SettingsWriter::Hold::Hold()
{
    SettingsWriter &writer = shared();
    const std::lock_guard lock(writer.m_mutex);
    ++writer.m_holds;
}

SettingsWriter::Hold::~Hold()
{
    release();
}

void SettingsWriter::Hold::release()
{
    if (!m_held)
        return;
    m_held = false;
    SettingsWriter &writer = shared();
    {
        const std::lock_guard lock(writer.m_mutex);
        --writer.m_holds;
    }
    writer.m_wake.notify_one();
}

} // namespace halvery
