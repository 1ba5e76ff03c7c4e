#pragma once

// Time as the program sees it. Everything that waits, debounces, times out or
// reads the clock goes through a Clock, so tests run in virtual time.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace halvery {

// A scheduled callback, owned by the one handle schedule() returns: the
// callback runs only while its handle lives and has not been cancelled.
// Destroying or overwriting the handle cancels it, so an owner that keeps the
// handle as a member is never called after its death. Move-only.
class TimerHandle
{
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<bool> alive)
        : m_alive(std::move(alive))
    {
    }
    TimerHandle(const TimerHandle &) = delete;
    TimerHandle &operator=(const TimerHandle &) = delete;
    TimerHandle(TimerHandle &&other) noexcept
        : m_alive(std::exchange(other.m_alive, {}))
    {
    }
    TimerHandle &operator=(TimerHandle &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_alive = std::exchange(other.m_alive, {});
        }
        return *this;
    }
    ~TimerHandle() { cancel(); }

    void cancel()
    {
        if (m_alive)
            *m_alive = false;
        m_alive.reset();
    }
    [[nodiscard]] bool isActive() const { return m_alive && *m_alive; }

private:
    std::shared_ptr<bool> m_alive;
};

// The handles of callbacks an owner schedules side by side (one per request,
// each checking on firing whether it still matters): one member that cancels
// them all when the owner goes. Spent handles are dropped as new ones come.
class TimerGroup
{
public:
    void add(TimerHandle handle)
    {
        std::erase_if(m_handles, [](const TimerHandle &h) { return !h.isActive(); });
        m_handles.push_back(std::move(handle));
    }
    void cancelAll() { m_handles.clear(); }
    [[nodiscard]] int activeCount() const
    {
        return int(std::count_if(m_handles.begin(), m_handles.end(), [](const TimerHandle &h) { return h.isActive(); }));
    }

private:
    std::vector<TimerHandle> m_handles;
};

class Clock
{
public:
    virtual ~Clock() = default;

    // Wall-clock time in milliseconds since 1970-01-01 00:00 UTC.
    [[nodiscard]] virtual double nowMs() const = 0;
    // A monotonic count of milliseconds, for intervals.
    [[nodiscard]] virtual qint64 monotonicMs() const = 0;
    // Runs `fn` once on this thread after `delayMs`, unless the handle is
    // cancelled or destroyed first. A delay of 0 or less runs it on the next
    // turn. Keep the handle where `fn`'s captures live (a member of the owner).
    [[nodiscard]] virtual TimerHandle schedule(qint64 delayMs, std::function<void()> fn) = 0;

    // The real clock of the process.
    static Clock &system();
};

// co_await sleep(clock, ms): resumes after the delay. The timer lives in the
// coroutine's frame, so a frame destroyed while asleep is never resumed. Check
// a guard or a generation after it: the coroutine is not destroyed when its
// owner is.
struct SleepAwaiter
{
    Clock &clock;
    qint64 delayMs;
    TimerHandle timer {};
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        timer = clock.schedule(delayMs, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept { }
};

inline SleepAwaiter sleep(Clock &clock, qint64 delayMs)
{
    return SleepAwaiter { clock, delayMs };
}

// The real clock: QTimer on the calling thread, wall and monotonic time.
class SystemClock final : public Clock
{
public:
    double nowMs() const override;
    qint64 monotonicMs() const override;
    [[nodiscard]] TimerHandle schedule(qint64 delayMs, std::function<void()> fn) override;
};

// Virtual time for tests: nothing happens until advance() moves the clock;
// due callbacks then run in time order (ties in scheduling order).
class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(double startMs = 1'700'000'000'000.0)
        : m_wallStart(startMs)
    {
    }
    double nowMs() const override { return m_wallStart + double(m_now); }
    qint64 monotonicMs() const override { return m_now; }
    [[nodiscard]] TimerHandle schedule(qint64 delayMs, std::function<void()> fn) override;

    // Moves time forward by `ms`, running every callback that falls due on
    // the way (also those scheduled by callbacks). Pending Qt events are
    // processed after each callback so queued work can react in between.
    void advance(qint64 ms);
    // Runs callbacks due now (delay 0) without moving time.
    void runDue() { advance(0); }
    [[nodiscard]] int pendingCount() const;
    // Milliseconds until the next live callback, or -1.
    [[nodiscard]] qint64 nextDueIn() const;

private:
    struct Entry
    {
        std::shared_ptr<bool> alive;
        std::function<void()> fn;
    };
    double m_wallStart;
    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::map<std::pair<qint64, quint64>, Entry> m_queue;
};

} // namespace halvery
