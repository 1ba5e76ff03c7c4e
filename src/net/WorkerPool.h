#pragma once

// Pools of our own for long jobs. Long jobs never run on Qt's global pool:
// Qt's painting and image conversion split large fills and conversions across
// the global pool and wait for the pieces on the GUI thread, so a job queued
// there stalls every paint behind it.

#include <QtCore/QString>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class QThreadPool;

namespace halvery {

// A pool of half the cores (at least one), leaving the rest to the GUI thread
// and Qt's own pool. Never destroyed: jobs may still run while the app ends
// (kept as keptPool keeps it).
[[nodiscard]] QThreadPool *newWorkerPool(const QString &name);

// Keeps `pool` for the rest of the process and returns it. When the process
// ends, its jobs not yet started are dropped and those running are waited
// for, a fraction of a second at most, before the libraries they run in are
// unloaded: a decode still running while Qt's own data is torn down would
// crash the exit.
QThreadPool *keptPool(QThreadPool *pool);

// How long the process's end waits for running jobs.
inline constexpr int kFinishKeptPoolsWaitMs = 300;

// Runs `stop` first when the kept pools finish: it ends what their jobs may
// be waiting on (a child process), so waiting for them takes no time.
void beforeFinishingKeptPools(void (*stop)());

// What the process's end does with every kept pool: runs the stops, drops
// the jobs not yet started and waits at most `waitMs` for the running ones.
// False when some still ran (the process's end then ends it at once, as
// tearing its libraries down under them would crash).
bool finishKeptPools(int waitMs = kFinishKeptPoolsWaitMs);
// Whether finishKeptPools runs: gates start nothing new meanwhile.
[[nodiscard]] bool keptPoolsFinishing();

// The threads that decode large replies and frames (see OffThread.h).
[[nodiscard]] QThreadPool &decodeWorkers();

// Jobs of one kind on a shared pool, at most `limit` at a time: the rest
// wait in order without holding a thread, so that kind never takes every
// thread of the pool. Jobs that name the same `key` (one document's pages)
// run one at a time, and while one runs the others of its key let later
// jobs pass: one slow key holds one slot, never the gate. When the kept
// pools finish, the jobs still waiting are dropped, as the pools drop
// theirs, and a job the pool dropped before it ran gives its slot back.
// Lives as long as its jobs (keep it for the process).
class JobGate
{
public:
    JobGate(QThreadPool &pool, int limit);
    ~JobGate();
    JobGate(const JobGate &) = delete;
    JobGate &operator=(const JobGate &) = delete;

    void start(std::function<void()> job, const void *key = nullptr);
    [[nodiscard]] int limit() const { return m_limit; }
    // Jobs started on the pool and not finished.
    [[nodiscard]] int runningCount() const;
    // Jobs waiting for a slot.
    [[nodiscard]] int waitingCount() const;

private:
    struct Waiting
    {
        std::function<void()> job;
        const void *key = nullptr;
    };
    // Whether a job of `key` may start now; under the lock.
    [[nodiscard]] bool mayStartLocked(const void *key) const;
    void launch(Waiting job);
    // A job has ended (`ran`), or was dropped unrun by the pool.
    void finishOne(const void *key, bool ran);
    void dropWaiting();
    static void dropEveryGatesWaiting();

    QThreadPool &m_pool;
    const int m_limit;
    mutable std::mutex m_lock;
    std::deque<Waiting> m_waiting;
    std::vector<const void *> m_runningKeys;
    int m_running = 0;
};

} // namespace halvery
