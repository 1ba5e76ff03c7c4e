#pragma once

// Small awaitable building blocks of the relay code. Everything runs on the
// owner's thread; waiters are resumed from the event loop (never inside the
// call that wakes them), so a producer's state is settled before a consumer
// runs.

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace halvery::relay {

inline void resumeLater(std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

// An unbounded single-consumer queue that can be finished normally or with
// an error. Buffered values are read before the end is seen.
template <class T> class AsyncQueue : public std::enable_shared_from_this<AsyncQueue<T>>
{
public:
    void push(T value)
    {
        if (m_finished)
            return;
        m_items.push_back(std::move(value));
        wake();
    }
    void finish(std::exception_ptr error = nullptr)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_error = std::move(error);
        wake();
    }
    [[nodiscard]] bool isFinished() const { return m_finished; }
    // Drops the values not yet read.
    void discard() { m_items.clear(); }
    [[nodiscard]] qsizetype size() const { return qsizetype(m_items.size()); }

    struct Awaiter
    {
        std::shared_ptr<AsyncQueue> queue;
        bool await_ready() const noexcept { return !queue->m_items.empty() || queue->m_finished; }
        void await_suspend(std::coroutine_handle<> h) noexcept { queue->m_waiter = h; }
        // The next value; nothing once finished normally; throws the error.
        std::optional<T> await_resume()
        {
            if (!queue->m_items.empty()) {
                T value = std::move(queue->m_items.front());
                queue->m_items.pop_front();
                return value;
            }
            if (queue->m_error)
                std::rethrow_exception(queue->m_error);
            return std::nullopt;
        }
    };
    Awaiter next() { return Awaiter { this->shared_from_this() }; }

private:
    void wake()
    {
        if (auto h = std::exchange(m_waiter, {}))
            resumeLater(h);
    }
    std::deque<T> m_items;
    bool m_finished = false;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
};

// A result set once and awaited by any number of waiters.
template <class T = std::monostate> class AsyncResult : public std::enable_shared_from_this<AsyncResult<T>>
{
public:
    static std::shared_ptr<AsyncResult> make() { return std::make_shared<AsyncResult>(); }

    void resolve(T value)
    {
        if (m_done)
            return;
        m_done = true;
        m_value = std::move(value);
        wakeAll();
    }
    void fail(std::exception_ptr error)
    {
        if (m_done)
            return;
        m_done = true;
        m_error = std::move(error);
        wakeAll();
    }
    [[nodiscard]] bool isDone() const { return m_done; }

    struct Awaiter
    {
        std::shared_ptr<AsyncResult> result;
        bool await_ready() const noexcept { return result->m_done; }
        void await_suspend(std::coroutine_handle<> h) { result->m_waiters.push_back(h); }
        T await_resume()
        {
            if (result->m_error)
                std::rethrow_exception(result->m_error);
            return *result->m_value;
        }
    };
    Awaiter wait() { return Awaiter { this->shared_from_this() }; }

private:
    void wakeAll()
    {
        for (auto h : std::exchange(m_waiters, {}))
            resumeLater(h);
    }
    bool m_done = false;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace halvery::relay
