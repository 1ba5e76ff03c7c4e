#pragma once

// Work that would stall the calling thread (decoding a large reply or frame)
// runs on decodeWorkers(), never Qt's global pool (see WorkerPool.h); its
// result comes back to the calling thread through that thread's event loop.
// Work on files runs on the disk writer's thread instead (DiskWriter.h),
// after the writes handed in before it.
//
//     std::function<Reply()> work = [bytes] { return decode(bytes); };
//     const Reply reply = co_await offThread<Reply>(std::move(work));
//     const bool kept = co_await offThread<bool>(std::move(write), DiskWriter::shared());
//
// (The work is named first: GCC 12 destroys a lambda or a braced aggregate
// built inside a co_await expression twice, captures and members included.)

#include "net/DiskWriter.h"
#include "net/WorkerPool.h"

#include <QtCore/QObject>
#include <QtCore/QThreadPool>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace halvery {

// Where off-thread work runs: a pool's threads, or the disk writer's thread
// in the order of its jobs (a pool or the writer is taken for a place as it is).
class OffThreadPlace
{
public:
    OffThreadPlace(QThreadPool &pool)
        : m_start([&pool](std::function<void()> job) { pool.start(std::move(job)); })
    {
    }
    OffThreadPlace(DiskWriter &writer)
        : m_start([&writer](std::function<void()> job) { writer.post(std::move(job)); })
    {
    }
    void start(std::function<void()> job) const { m_start(std::move(job)); }

private:
    std::function<void(std::function<void()>)> m_start;
};

// Runs `work` on `place` (decodeWorkers() by default); `done` gets its result
// (or the exception it threw) on the calling thread. `done` must check itself
// that what it touches still exists.
template <class T>
void runOffThread(std::function<T()> work, std::function<void(std::optional<T>, std::exception_ptr)> done,
    const OffThreadPlace &place = decodeWorkers())
{
    // Lives on the calling thread until the result has been handed over.
    QObject *receiver = new QObject;
    place.start([work = std::move(work), done = std::move(done), receiver]() mutable {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            receiver,
            [done = std::move(done), value = std::move(value), error, receiver]() mutable {
                receiver->deleteLater();
                done(std::move(value), error);
            },
            Qt::QueuedConnection);
    });
}

// The same as an awaitable: the awaiting coroutine resumes on its own thread
// with the result, or the exception rethrown.
template <class T> class OffThread
{
public:
    explicit OffThread(std::function<T()> work, OffThreadPlace place = decodeWorkers())
        : m_work(std::move(work))
        , m_place(std::move(place))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        auto state = m_state;
        runOffThread<T>(
            std::move(m_work),
            [state, waiter](std::optional<T> value, std::exception_ptr error) {
                state->value = std::move(value);
                state->error = error;
                waiter.resume();
            },
            m_place);
    }
    T await_resume()
    {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return std::move(*m_state->value);
    }

private:
    struct State
    {
        std::optional<T> value;
        std::exception_ptr error;
    };
    std::function<T()> m_work;
    OffThreadPlace m_place;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

template <class T> [[nodiscard]] OffThread<T> offThread(std::function<T()> work, OffThreadPlace place = decodeWorkers())
{
    return OffThread<T>(std::move(work), std::move(place));
}

} // namespace halvery
