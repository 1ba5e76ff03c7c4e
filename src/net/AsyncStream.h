#pragma once

// An unbounded single-consumer stream of values, the link between a producer
// (the live socket) and the task that reads it (the store). Values are kept
// in order until read; `finish()` ends the stream once the buffer is drained.
// Single-threaded: producer and consumer run on the owner's thread.
//
//     while (auto message = co_await source.messages().next()) apply(*message);

#include <QtCore/QtGlobal>

#include <coroutine>
#include <deque>
#include <optional>
#include <utility>

namespace halvery {

template <typename T> class AsyncStream
{
public:
    AsyncStream() = default;
    AsyncStream(const AsyncStream &) = delete;
    AsyncStream &operator=(const AsyncStream &) = delete;
    ~AsyncStream() { finish(); }

    void yield(T value)
    {
        if (m_finished)
            return;
        m_buffer.push_back(std::move(value));
        resumeWaiter();
    }

    // Ends the stream: a reader gets the values still buffered, then nullopt.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        resumeWaiter();
    }

    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] qsizetype bufferedCount() const { return qsizetype(m_buffer.size()); }

    // The next value without waiting, or nullopt when none is buffered.
    std::optional<T> tryNext()
    {
        if (m_buffer.empty())
            return std::nullopt;
        T value = std::move(m_buffer.front());
        m_buffer.pop_front();
        return value;
    }

    struct NextAwaiter
    {
        AsyncStream *stream;
        bool await_ready() const noexcept { return !stream->m_buffer.empty() || stream->m_finished; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { stream->m_waiter = handle; }
        std::optional<T> await_resume() { return stream->tryNext(); }
    };

    // co_await next(): the next value, or nullopt once finished and drained.
    // One reader at a time.
    NextAwaiter next() { return NextAwaiter { this }; }

private:
    void resumeWaiter()
    {
        if (auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

    std::deque<T> m_buffer;
    std::coroutine_handle<> m_waiter;
    bool m_finished = false;
};

} // namespace halvery
