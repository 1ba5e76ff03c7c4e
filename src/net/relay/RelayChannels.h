#pragma once

// Gives every relay room one shared channel. Users of a relayed server ask
// here instead of building channels, so all of a server's traffic shares one
// encrypted connection. Lives on the GUI thread.

#include "net/relay/RelayChannel.h"
#include "net/relay/RelayKeyStore.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace halvery {

class RelayChannels
{
public:
    RelayChannels(RelayKeyStorage &storage, RelaySocketFactory socketFactory, Clock &clock);

    // The room's channel; nothing when no relay key is stored for the room.
    QCoro::Task<std::shared_ptr<RelayChannel>> channel(RelayRoute route);
    // A new, unregistered channel (relay pairing).
    [[nodiscard]] std::shared_ptr<RelayChannel> makeChannel(const RelayRoute &route, RelayChannel::Mode mode) const;
    // Registers the channel for the route's room; a replaced one is suspended.
    void adopt(std::shared_ptr<RelayChannel> channel, const RelayRoute &route);
    // Unregisters and suspends the room's channel (not while it is repairing).
    void drop(const QString &roomId);

    // Where the rooms' keys are kept.
    [[nodiscard]] RelayKeyStorage &storage() const { return m_storage; }

    [[nodiscard]] std::shared_ptr<RelayChannel> registered(const QString &roomId) const
    {
        return m_channels.value(roomId);
    }

    // Rooms whose channel relay pairing is re-registering.
    QSet<QString> repairing;

private:
    static void suspendLater(std::shared_ptr<RelayChannel> channel);

    RelayKeyStorage &m_storage;
    RelaySocketFactory m_socketFactory;
    Clock &m_clock;
    QHash<QString, std::shared_ptr<RelayChannel>> m_channels;
};

} // namespace halvery
