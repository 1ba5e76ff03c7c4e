#include "net/DiskWriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <pthread.h>

Q_LOGGING_CATEGORY(lcDiskWriter, "io.corbelt.quorvane.disk")

namespace halvery {

namespace {

std::mutex g_reportMutex;
DiskWriter::FailureReport g_report;

void waitAtExit(int status, void *)
{
    if (DiskWriter::shared().waitForIdle(DiskWriter::kQuitWaitMs))
        return;
    // A write still runs: tearing down the libraries under it would crash
    // the exit. End here, with the status the process was ending with.
    qCWarning(lcDiskWriter) << "Quit before the last files were written";
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

DiskWriter &DiskWriter::shared()
{
    // Never destroyed: the process's end waits for it (below), and a static's
    // destructor may still hand it a write.
    static DiskWriter *writer = new DiskWriter;
    return *writer;
}

void DiskWriter::waitAtProcessEnd()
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

DiskWriter::DiskWriter()
{
    m_thread = std::thread([this] { run(); });
    m_threadID = m_thread.get_id();
    m_thread.detach();
}

void DiskWriter::post(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        ++m_posted;
    }
    m_wake.notify_one();
}

bool DiskWriter::waitForIdle(int waitMs)
{
    if (isWriterThread())
        return true;
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_posted;
    return m_idle.wait_for(lock, std::chrono::milliseconds(waitMs), [this, target] { return m_done >= target; });
}

bool DiskWriter::isWriterThread() const
{
    return std::this_thread::get_id() == m_threadID;
}

void DiskWriter::run()
{
    pthread_setname_np(pthread_self(), "quorvane disk");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_jobs.empty() && m_holds == 0; });
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        try {
            job();
        } catch (const std::exception &e) {
            qCCritical(lcDiskWriter) << "A disk job failed:" << e.what();
        } catch (...) {
            qCCritical(lcDiskWriter) << "A disk job failed";
        }
        job = nullptr; // what it held goes before the wait below ends
        lock.lock();
        ++m_done;
        m_idle.notify_all();
    }
}

void DiskWriter::setFailureReport(FailureReport report)
{
    const std::lock_guard lock(g_reportMutex);
    g_report = std::move(report);
}

void DiskWriter::reportFailure(const QString &text)
{
    qCWarning(lcDiskWriter).noquote() << text;
    FailureReport report;
    {
        const std::lock_guard lock(g_reportMutex);
        report = g_report;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!report || !app)
        return;
    QMetaObject::invokeMethod(
        app, [report, text] { report(text); }, Qt::QueuedConnection);
}

DiskWriter::Hold::Hold()
{
    DiskWriter &writer = shared();
    const std::lock_guard lock(writer.m_mutex);
    ++writer.m_holds;
}

DiskWriter::Hold::~Hold()
{
    release();
}

void DiskWriter::Hold::release()
{
    if (!m_held)
        return;
    m_held = false;
    DiskWriter &writer = shared();
    {
        const std::lock_guard lock(writer.m_mutex);
        --writer.m_holds;
    }
    writer.m_wake.notify_one();
}

} // namespace halvery
