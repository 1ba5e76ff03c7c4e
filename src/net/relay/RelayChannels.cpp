/*
 * Maps each room id to one shared channel. A lookup returns the registered channel or builds one
 * from the room's stored key, while adopting and dropping change the map first and suspend the
 * displaced channel later, from the event loop.
 */
#include "net/relay/RelayChannels.h"

namespace halvery {

RelayChannels::RelayChannels(RelayKeyStorage &storage, RelaySocketFactory socketFactory, Clock &clock)
    : m_storage(storage)
    , m_socketFactory(std::move(socketFactory))
    , m_clock(clock)
{
}

QCoro::Task<std::shared_ptr<RelayChannel>> RelayChannels::channel(RelayRoute route)
{
    if (auto existing = m_channels.value(route.roomId))
        co_return existing;
    auto loading = RelayKeyStore::load(route.roomId, m_storage);
    const auto key = co_await loading;
    // Another caller may have registered the room meanwhile.
    if (auto existing = m_channels.value(route.roomId))
        co_return existing;
    // Nothing is registered without a key, so the next call reads the storage again and finds a
    // key stored since.
    if (!key)
        co_return std::shared_ptr<RelayChannel>();
    auto created = RelayChannel::create(route, RelayChannel::Mode{*key, std::nullopt}, m_socketFactory, m_clock);
    m_channels.insert(route.roomId, created);
    co_return created;
}

std::shared_ptr<RelayChannel> RelayChannels::makeChannel(const RelayRoute &route, RelayChannel::Mode mode) const
{
    return RelayChannel::create(route, std::move(mode), m_socketFactory, m_clock);
}

void RelayChannels::suspendLater(std::shared_ptr<RelayChannel> channel)
{
    // The suspension runs after the current call has returned, so it cannot re-enter a caller
    // halfway through its work. The lambda's reference keeps the unregistered channel alive until
    // then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [channel] { channel->suspend(); }, Qt::QueuedConnection);
}

void RelayChannels::adopt(std::shared_ptr<RelayChannel> channel, const RelayRoute &route)
{
    auto replaced = m_channels.value(route.roomId);
    m_channels.insert(route.roomId, channel);
    // Adopting the channel that is already registered must not suspend it.
    if (replaced && replaced != channel)
        suspendLater(std::move(replaced));
}

void RelayChannels::drop(const QString &roomId)
{
    if (repairing.contains(roomId))
        return;
    if (auto removed = m_channels.take(roomId))
        suspendLater(std::move(removed));
}

} // namespace halvery
