#pragma once

// Runs the event loop until a task finishes and gives its result, rethrowing
// its exception. A task that never finishes fails after `limitMs` of wall
// time (a safety net for a broken test, not a timeout under test).

#include "support/Eventually.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>

namespace halvery::test {

namespace detail {
template <class T> struct AwaitState
{
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
};

template <class T> QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->value = true;
        } else {
            state->value.emplace(co_await task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}
} // namespace detail

// Processes events until `done()` holds, or fails after `limitMs`.
template <class Pred> void spinUntil(Pred done, int limitMs = kEventuallyMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            throw std::runtime_error("task did not finish");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

// A task started now and collected later with result().
template <class T> using Started = std::shared_ptr<detail::AwaitState<T>>;

template <class T> Started<T> start(QCoro::Task<T> task)
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    detail::drive<T>(std::move(task), state);
    return state;
}

template <class T> T result(const Started<T> &state, int limitMs = kEventuallyMs)
{
    spinUntil([&] { return state->done; }, limitMs);
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

template <class T> T await(QCoro::Task<T> task, int limitMs = kEventuallyMs)
{
    return result(start(std::move(task)), limitMs);
}

// The exception of type E that `fn` throws, or nothing.
template <class E, class Fn> std::optional<E> thrown(Fn &&fn)
{
    try {
        fn();
    } catch (const E &e) {
        return e;
    }
    return std::nullopt;
}

} // namespace halvery::test
