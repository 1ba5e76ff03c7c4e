/*
 * Runs the disk work of one folder on a single thread, with writes that arrive close together
 * sharing a flush. Callers append jobs under the mutex, and the thread takes the whole queue at
 * once and works through it without the lock. Two counters, jobs handed in and jobs finished, let
 * waitForIdle() wait for everything posted before it. The shared state belongs to both the queue
 * object and the thread, so the thread can finish its jobs even when the object is destroyed from
 * within one of them.
 */
#include "store/cache/SnapshotQueue.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>

Q_LOGGING_CATEGORY(lcSnapshotQueue, "io.corbelt.quorvane.store.snapshots")

namespace halvery {

namespace {

struct Job
{
    // A write when `encode` is set, other work otherwise.
    SnapshotFiles files { QString() };
    SnapshotQueue::Encode encode;
    SnapshotQueue::Written done;
    std::function<void()> work;
};

// Writes handed in as one burst (a save timer writing every due meta) share
// one flush: a thread woken by a write takes the queue once no job has come
// for this long, and at the latest this long after it woke.
constexpr std::chrono::microseconds kBurstQuiet { 500 };
constexpr std::chrono::milliseconds kBurstLongest { 5 };

// When this process started (set as the program loads): temporaries older
// than that belong to processes that ended mid-write.
const QDateTime kProcessStart = QDateTime::currentDateTimeUtc();

const QDateTime &processStart()
{
    return kProcessStart;
}

// Writes a run of consecutive write jobs of one folder and disk as one batch.
void writeBatch(std::deque<Job>::iterator begin, std::deque<Job>::iterator end)
{
    // `groups` and `encodeErrors` get one entry per job, even for a failed encode, so that index g
    // means the same job in both lists and in the results.
    QList<QList<SnapshotFiles::FileWrite>> groups;
    QStringList encodeErrors;
    for (auto it = begin; it != end; ++it) {
        try {
            groups.append(it->encode());
            encodeErrors.append(QString());
        } catch (const SnapshotError &e) {
            // The empty group keeps the place of a job that has nothing to write, and the other
            // jobs of the batch still go ahead.
            groups.append(QList<SnapshotFiles::FileWrite>());
            encodeErrors.append(e.message());
        }
    }
    // The first job's `files` serves the whole run, which is why process() only joins jobs with
    // equal folder and disk.
    const QList<SnapshotFiles::GroupResult> results = begin->files.writeGroups(groups);
    qsizetype g = 0;
    for (auto it = begin; it != end; ++it, ++g) {
        const SnapshotFiles::GroupResult result = results.value(g);
        // `written` counts files from the front of the group, so the first names are the ones that
        // reached their targets.
        QStringList written;
        for (qsizetype i = 0; i < result.written; ++i)
            written.append(groups.at(g).at(i).name);
        if (it->done)
            it->done(written, encodeErrors.at(g).isEmpty() ? result.error : encodeErrors.at(g));
    }
}

} // namespace

struct SnapshotQueue::State
{
    QString directory;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable progress;
    std::deque<Job> jobs;
    // Both counters only grow and are guarded by `mutex`; they are equal when no job is waiting or
    // running.
    quint64 handedIn = 0;
    quint64 finished = 0;
    bool stopping = false;
    std::thread thread;
    std::thread::id threadId;

    void post(Job job)
    {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
            ++handedIn;
        }
        wake.notify_one();
    }

    void loop()
    {
        pthread_setname_np(pthread_self(), "halvery-cache");
        for (;;) {
            std::deque<Job> batch;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                // Reached with an empty queue only when stopping, so jobs handed in before the
                // stop are still done.
                if (jobs.empty())
                    return;
                // Only a write at the front is worth the delay; other work there starts at once.
                if (jobs.front().encode)
                    awaitBurst(lock);
                batch.swap(jobs);
            }
            process(batch);
            {
                std::lock_guard lock(mutex);
                // Raised for the batch as a whole, so a waiter wakes only when every job taken
                // together with its own is done.
                finished += batch.size();
            }
            progress.notify_all();
        }
    }

    // Waits while more jobs keep coming, within the bounds above.
    void awaitBurst(std::unique_lock<std::mutex> &lock)
    {
        // With writes at 0, 0.4 and 0.8 ms the wait ends around 1.3 ms, after 0.5 ms of quiet. If
        // they keep coming every 0.4 ms, it ends at about 5 ms.
        const auto latest = std::chrono::steady_clock::now() + kBurstLongest;
        quint64 seen = handedIn;
        while (!stopping && std::chrono::steady_clock::now() < latest) {
            wake.wait_for(lock, kBurstQuiet);
            if (handedIn == seen)
                return;
            seen = handedIn;
        }
    }

    static void process(std::deque<Job> &batch)
    {
        // Keeps the handed-in order: write, write, read, write becomes a batch of two, the read,
        // then a batch of one. The read thus sees the writes before it.
        auto it = batch.begin();
        while (it != batch.end()) {
            if (!it->encode) {
                // An exception that left the thread's function would end the program, so it is
                // logged and the next job runs.
                try {
                    it->work();
                } catch (const std::exception &e) {
                    qCCritical(lcSnapshotQueue) << "Cache work failed:" << e.what();
                }
                ++it;
                continue;
            }
            auto end = it + 1;
            while (end != batch.end() && end->encode && end->files.directory() == it->files.directory()
                && end->files.disk() == it->files.disk())
                ++end;
            writeBatch(it, end);
            it = end;
        }
    }
};

SnapshotQueue::SnapshotQueue(QString directory)
    : m_state(std::make_shared<State>())
{
    m_state->directory = std::move(directory);
    // The thread holds its own reference to the state, which must outlive this object when the
    // destructor detaches.
    std::shared_ptr<State> state = m_state;
    state->thread = std::thread([state] { state->loop(); });
    state->threadId = state->thread.get_id();
    run([files = SnapshotFiles(m_state->directory)] {
        if (const qsizetype removed = files.clearStaleTemporaries(processStart()))
            qCInfo(lcSnapshotQueue) << "Removed" << removed << "unfinished cache files in" << files.directory();
    });
}

// Waits until the remaining jobs are done, unless it runs on the queue's own thread: a thread
// cannot join itself, so there it is detached and finishes the queue alone.
SnapshotQueue::~SnapshotQueue()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_one();
    // The last cache of a folder may go away inside a job of its own queue.
    if (isOwnThread())
        m_state->thread.detach();
    else
        m_state->thread.join();
}

std::shared_ptr<SnapshotQueue> SnapshotQueue::forFolder(const QString &directory)
{
    static std::mutex mutex;
    static QHash<QString, std::weak_ptr<SnapshotQueue>> queues;
    // Different spellings of one path must meet in one queue: "/c/x/" and "/c/y/../x" both give
    // "/c/x".
    const QString key = QDir::cleanPath(QDir(directory).absolutePath());
    std::lock_guard lock(mutex);
    if (std::shared_ptr<SnapshotQueue> known = queues.value(key).lock())
        return known;
    queues.removeIf([](const auto &entry) { return entry.value().expired(); });
    // Uses new because the constructor is private and std::make_shared could not call it. The map
    // holds only weak references, so a queue ends with its last user.
    std::shared_ptr<SnapshotQueue> made(new SnapshotQueue(key));
    queues.insert(key, made);
    return made;
}

void SnapshotQueue::write(SnapshotFiles files, Encode encode, Written done)
{
    m_state->post(Job { std::move(files), std::move(encode), std::move(done), {} });
}

void SnapshotQueue::run(std::function<void()> work)
{
    // The SnapshotFiles here is only a filler; process() looks at `encode` first and never uses it
    // for such a job.
    m_state->post(Job { SnapshotFiles(QString()), {}, {}, std::move(work) });
}

void SnapshotQueue::waitForIdle()
{
    // The current batch counts as finished only after its jobs return, so waiting inside one would
    // never end.
    if (isOwnThread())
        return;
    std::unique_lock lock(m_state->mutex);
    // Fixed at the call, so jobs handed in later do not prolong the wait by raising the goal.
    const quint64 target = m_state->handedIn;
    m_state->progress.wait(lock, [&] { return m_state->finished >= target; });
}

bool SnapshotQueue::isOwnThread() const
{
    return std::this_thread::get_id() == m_state->threadId;
}

} // namespace halvery
