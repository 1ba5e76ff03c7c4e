#pragma once

// Small helpers shared by the network tests.

#include "support/Eventually.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace halvery::test {

namespace detail {
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> *out, std::exception_ptr *error, bool *done)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            *out = co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}
} // namespace detail

// Runs a task to its end, spinning the event loop (real time, for I/O), and
// returns its value or rethrows what it threw. Gives up after kEventuallyMs
// (a safety net for a broken test, not a timeout under test).
template <typename T> T awaitTask(QCoro::Task<T> task)
{
    using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Slot> out;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>)
        detail::capture<void>(std::move(task), nullptr, &error, &done);
    else
        detail::capture<T>(std::move(task), &out, &error, &done);
    QTimer ticker;
    ticker.start(20);
    QDeadlineTimer deadline(kEventuallyMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!done)
        throw std::runtime_error("task did not finish");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out);
}

// Runs a task to its end and returns the exception it threw, or null.
template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

template <typename E> std::optional<E> errorAs(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace halvery::test
