/*
 * Takes log writing off the calling thread. append() queues a closure under m_mutex, and run()
 * takes the closures one by one on the worker and runs them with the mutex released. m_wake tells
 * the worker of new work or of stopping, m_idle tells flush() that the queue has drained.
 */
#include "store/diagnostics/PerfLog.h"

#include "store/prefs/PrivateFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <pthread.h>

namespace halvery {

PerfLog::PerfLog(QString path, qint64 maxBytes)
    : m_path(std::move(path))
    , m_maxBytes(maxBytes)
{
    // Started last, when the mutex, conditions and flags that run() uses are all constructed.
    m_thread = std::thread([this] { run(); });
}

PerfLog::~PerfLog()
{
    {
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep. run() returns only on an empty queue, so the join also waits for queued
        // entries.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

QString PerfLog::fileName(std::optional<qint64> controlPort)
{
    const qint64 port = controlPort.value_or(0);
    // 8080 gives "perf-8080.jsonl"; 80, the default port and no port at all (taken as 0) give
    // "perf.jsonl".
    if (port != kDefaultControlPort && port >= 1024 && port <= 65535)
        return QStringLiteral("perf-%1.jsonl").arg(port);
    return QStringLiteral("perf.jsonl");
}

QString PerfLog::folder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG base directory specification has relative paths ignored.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/quorvane-app");
}

QString PerfLog::defaultPath(std::optional<qint64> controlPort)
{
    return folder() + u'/' + fileName(controlPort);
}

void PerfLog::append(PerfEntry entry, std::function<void()> then)
{
    const QString path = m_path;
    const qint64 maxBytes = m_maxBytes;
    {
        std::lock_guard lock(m_mutex);
        // The closure owns all it needs, and encoding happens on the worker. `then` also runs when
        // the entry was dropped or the write failed.
        m_queue.push_back([entry = std::move(entry), then = std::move(then), path, maxBytes] {
            QByteArray line;
            try {
                line = wire::encodeJson(entry);
            } catch (...) {
                line.clear(); // an entry that cannot be encoded is dropped
            }
            if (!line.isEmpty()) {
                line.append('\n');
                writeLine(path, line, maxBytes);
            }
            if (then)
                then();
        });
    }
    m_wake.notify_one();
}

void PerfLog::flush()
{
    std::unique_lock lock(m_mutex);
    // m_busy covers the entry already taken off the queue but still being written. Do not call
    // this from a `then`: m_busy stays true until that returns.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void PerfLog::run()
{
    pthread_setname_np(pthread_self(), "quorvane perflog");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) {
            if (m_stopping)
                return;
            continue;
        }
        std::function<void()> work = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        // Released so that append() does not wait for the disk, and so that a `then` can itself
        // append.
        lock.unlock();
        work();
        lock.lock();
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

void PerfLog::writeLine(const QString &path, const QByteArray &line, qint64 maxBytes)
{
    const QFileInfo current(path);
    // With a cap of 100 and a file of 90 bytes, a line of 10 is appended and a line of 11 moves
    // the file first.
    if (current.exists() && current.size() > 0 && current.size() + line.size() > maxBytes) {
        const QString older = path + QStringLiteral(".1");
        // QFile::rename() does not overwrite, so the older file has to go first.
        QFile::remove(older);
        QFile::rename(path, older);
    }
    // The log is the user's alone, whatever was there: the file 0600 in a
    // folder of 0700.
    if (!PrivateFile::prepare(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(line);
    file.close();
}

} // namespace halvery
