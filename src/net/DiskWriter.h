#pragma once

// The one thread that writes the app's files to disk: the settings and state
// files (SettingsFile), the login item's files, a downloaded update. A
// write's file commit and its flush to the disk can take a long while on a
// busy disk, and the GUI thread never waits for one. Jobs run in the order
// they were handed in, so the writes of one file keep theirs. Never
// destroyed: when the process ends it waits for the jobs handed in before, a
// bounded while, so the last change of the settings reaches the disk.
//
// A write that fails is told to the failure report the app installs (run on
// the application's thread: where the current window shows its errors), and
// logged. A result a caller waits for comes back through OffThread.h
// (runOffThread and offThread with the writer).

#include <QtCore/QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace halvery {

class DiskWriter
{
public:
    // How long the process's end waits for the writes handed in.
    static constexpr int kQuitWaitMs = 3000;

    [[nodiscard]] static DiskWriter &shared();
    // Makes the process's end wait for the writes handed in (kQuitWaitMs at
    // most). Called once what the writes use is set up (SettingsFile).
    static void waitAtProcessEnd();

    // Runs `job` on the writer's thread, after every job handed in before.
    void post(std::function<void()> job);
    // Blocks until every job handed in before the call has run, `waitMs` at
    // most; false when the time ran out. Returns at once on the writer's thread.
    bool waitForIdle(int waitMs = kQuitWaitMs);
    [[nodiscard]] bool isWriterThread() const;

    // Where a failed write is told: the whole text for the user ("Could not
    // save …: reason."). Run on the application object's thread; none
    // installed: only logged.
    using FailureReport = std::function<void(const QString &text)>;
    static void setFailureReport(FailureReport report);
    // From any thread: logs the failure and hands it to the report.
    static void reportFailure(const QString &text);

    // Holds the writer before its next job until released (for tests that
    // check the GUI thread goes on while a write waits).
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        void release();

    private:
        bool m_held = true;
    };

private:
    DiskWriter();
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    // Jobs handed in and run, for waits on what came before.
    std::uint64_t m_posted = 0;
    std::uint64_t m_done = 0;
    int m_holds = 0;
    std::thread::id m_threadID;
    std::thread m_thread;
};

} // namespace halvery
