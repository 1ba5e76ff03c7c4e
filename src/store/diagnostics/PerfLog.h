#pragma once

// The performance log: JSON Lines under the user's state folder
// ($XDG_STATE_HOME/quorvane-app/, ~/.local/state when unset; mode 0700),
// one entry per line. append() returns at once; one worker thread of the
// log writes the entries in call order, opening and closing the file for
// every line. A line that would take the file past the cap first moves the
// file to "<name>.1" (dropping the older one); a file that is empty is never
// moved, and a line exactly filling the cap is appended. Every file failure
// is ignored; the entry concerned may be lost, nothing else happens.

#include "store/diagnostics/PerfEntry.h"

#include <QtCore/QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace halvery {

class PerfLog
{
public:
    static constexpr qint64 kDefaultMaxBytes = 2 * 1024 * 1024;
    static constexpr qint64 kDefaultControlPort = 13021;

    PerfLog(QString path, qint64 maxBytes = kDefaultMaxBytes);
    // Writes what is queued, then ends the worker.
    ~PerfLog();
    PerfLog(const PerfLog &) = delete;
    PerfLog &operator=(const PerfLog &) = delete;

    // "perf.jsonl", or "perf-<port>.jsonl" for a control port other than
    // the default in 1024...65535.
    [[nodiscard]] static QString fileName(std::optional<qint64> controlPort);
    // The log's folder under the user's state folder.
    [[nodiscard]] static QString folder();
    [[nodiscard]] static QString defaultPath(std::optional<qint64> controlPort);

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] qint64 maxBytes() const { return m_maxBytes; }

    // Queues the entry; `then` runs on the log's thread after it was written.
    void append(PerfEntry entry, std::function<void()> then = {});
    // Blocks until everything queued so far is written (tests, quitting).
    void flush();

    // Writes one line as the log does (folder, rotation, append).
    static void writeLine(const QString &path, const QByteArray &line, qint64 maxBytes);

private:
    void run();

    QString m_path;
    qint64 m_maxBytes;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace halvery
