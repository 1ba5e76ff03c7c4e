/*
 * Runs the registered handlers on cancel() and ties each registration to a Subscription that holds
 * its owner only weakly.
 */
#include "net/Cancellation.h"

namespace halvery {

void Cancellation::cancel()
{
    if (m_cancelled)
        return;
    // Set before the handlers run, so a nested cancel() returns and a nested onCancel() runs its
    // handler at once.
    m_cancelled = true;
    // A handler may let go of the last outside reference.
    const auto keep = shared_from_this();
    // A handler may drop other subscriptions: take them out first.
    for (auto &[id, handler] : std::exchange(m_handlers, {}))
        handler();
}

Cancellation::Subscription Cancellation::onCancel(std::function<void()> handler)
{
    if (m_cancelled) {
        handler();
        return {};
    }
    // Ids start at 1; 0 marks an empty subscription.
    const quint64 id = ++m_nextID;
    m_handlers.emplace(id, std::move(handler));
    return Subscription(weak_from_this(), id);
}

Cancellation::Subscription &Cancellation::Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        reset();
        m_owner = std::exchange(other.m_owner, {});
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void Cancellation::Subscription::reset()
{
    if (auto owner = m_owner.lock())
        owner->m_handlers.erase(m_id);
    m_owner.reset();
    m_id = 0;
}

} // namespace halvery
