#pragma once

// A switch with which a caller abandons a call it started. The call sees it
// and stops its work (a relayed request resets its stream, a direct one
// aborts its reply) and ends with NetworkError::Cancelled. Used on one
// thread.

#include <QtCore/QtGlobal>

#include <functional>
#include <map>
#include <memory>

namespace halvery {

class Cancellation : public std::enable_shared_from_this<Cancellation>
{
public:
    [[nodiscard]] static std::shared_ptr<Cancellation> make() { return std::make_shared<Cancellation>(); }

    // Runs every registered handler once; later calls do nothing.
    void cancel();
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

    // Keeps a handler registered while it lives.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(std::weak_ptr<Cancellation> owner, quint64 id)
            : m_owner(std::move(owner))
            , m_id(id)
        {
        }
        Subscription(Subscription &&other) noexcept { *this = std::move(other); }
        Subscription &operator=(Subscription &&other) noexcept;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription() { reset(); }
        void reset();

    private:
        std::weak_ptr<Cancellation> m_owner;
        quint64 m_id = 0;
    };

    // `handler` runs on cancel(), at once when already cancelled; it is
    // dropped when the subscription goes.
    [[nodiscard]] Subscription onCancel(std::function<void()> handler);

private:
    bool m_cancelled = false;
    quint64 m_nextID = 0;
    std::map<quint64, std::function<void()>> m_handlers;
};

} // namespace halvery
