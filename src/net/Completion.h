#pragma once

// A one-shot result for coroutines on one thread: the first resolve() or
// reject() wins, later ones are ignored (isDone() tells). One coroutine may
// co_await wait(); it gets the value or the error rethrown.

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace halvery {

template <typename T> class Completion
{
public:
    [[nodiscard]] bool isDone() const { return m_value.has_value() || m_error; }

    bool resolve(T value)
    {
        if (isDone())
            return false;
        m_value = std::move(value);
        resumeWaiter();
        return true;
    }

    bool reject(std::exception_ptr error)
    {
        if (isDone())
            return false;
        m_error = error ? std::move(error) : std::make_exception_ptr(std::exception());
        resumeWaiter();
        return true;
    }

    struct Awaiter
    {
        Completion *completion;
        bool await_ready() const noexcept { return completion->isDone(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { completion->m_waiter = handle; }
        T await_resume()
        {
            if (completion->m_error)
                std::rethrow_exception(completion->m_error);
            return *completion->m_value;
        }
    };

    // Keep the Completion alive (e.g. in a shared_ptr) while awaiting.
    Awaiter wait() { return Awaiter { this }; }

private:
    void resumeWaiter()
    {
        if (auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
};

} // namespace halvery
