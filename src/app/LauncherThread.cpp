/*
 * Passes jobs from calling threads to one long-lived thread through a locked queue, each caller
 * blocking on a future until its own job has run.
 */
#include "app/LauncherThread.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace halvery {

namespace {

struct LauncherQueue
{
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::packaged_task<void()>> jobs;

    LauncherQueue()
    {
        std::thread([this] {
            ::pthread_setname_np(::pthread_self(), "launcher");
            while (true) {
                std::unique_lock held(lock);
                wake.wait(held, [this] { return !jobs.empty(); });
                std::packaged_task<void()> job = std::move(jobs.front());
                jobs.pop_front();
                held.unlock();
                // Runs unlocked, so others can queue meanwhile. The packaged task stores an
                // exception in its future, so the loop survives it.
                job();
            }
        }).detach();
    }
};

LauncherQueue &launcherQueue()
{
    // Never destroyed: the thread waits on it until the process ends.
    static auto *queue = new LauncherQueue;
    return *queue;
}

} // namespace

void runOnLauncherThread(std::function<void()> job)
{
    LauncherQueue &queue = launcherQueue();
    std::packaged_task<void()> task(std::move(job));
    // Taken before the task is moved away. get() rethrows what the job threw; a job calling this
    // function would wait for itself forever.
    std::future<void> done = task.get_future();
    {
        const std::lock_guard held(queue.lock);
        queue.jobs.push_back(std::move(task));
    }
    queue.wake.notify_one();
    done.get();
}

} // namespace halvery
