#pragma once

// A one-shot wait with a time cap: `co_await TimedWaiter<T>::wait(...)`
// resumes with the value the waiter is finished with, exactly once: by
// `finish`, by the cap (through onCap) or when the guard object is destroyed
// (through onCancel). Everything runs on the thread of the clock.

#include "net/Clock.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace halvery {

template <typename T> class TimedWaiter : public std::enable_shared_from_this<TimedWaiter<T>>
{
public:
    using Ptr = std::shared_ptr<TimedWaiter<T>>;
    using Action = std::function<void(const Ptr &)>;

    void finish(T value)
    {
        if (!m_handle)
            return;
        m_value = std::move(value);
        m_cap.cancel();
        QObject::disconnect(m_guardConnection);
        std::exchange(m_handle, {}).resume();
    }
    [[nodiscard]] bool isPending() const { return bool(m_handle); }

    struct Awaiter
    {
        Ptr waiter;
        Clock *clock;
        qint64 capMs;
        Action onCap;
        Action onCancel;
        Action start;
        QPointer<QObject> guard;
        bool hasGuard;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            waiter->m_handle = handle;
            std::weak_ptr<TimedWaiter<T>> weak = waiter;
            waiter->m_cap = clock->schedule(capMs, [weak, onCap = onCap] {
                if (auto w = weak.lock(); w && w->isPending())
                    onCap(w);
            });
            if (hasGuard && guard) {
                waiter->m_guardConnection = QObject::connect(guard, &QObject::destroyed, [weak, onCancel = onCancel] {
                    if (auto w = weak.lock(); w && w->isPending())
                        onCancel(w);
                });
            }
            start(waiter);
            if (hasGuard && !guard && waiter->isPending())
                onCancel(waiter);
        }
        T await_resume() { return std::move(*waiter->m_value); }
    };

    // `guard`: when given and destroyed before the wait ends, the wait is cancelled.
    static Awaiter wait(
        Clock &clock, qint64 capMs, Action onCap, Action onCancel, Action start, QObject *guard = nullptr)
    {
        return Awaiter { std::make_shared<TimedWaiter<T>>(), &clock, capMs, std::move(onCap), std::move(onCancel),
            std::move(start), QPointer<QObject>(guard), guard != nullptr };
    }

private:
    std::coroutine_handle<> m_handle;
    std::optional<T> m_value;
    TimerHandle m_cap;
    QMetaObject::Connection m_guardConnection;
};

} // namespace halvery
