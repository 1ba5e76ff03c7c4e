// The servers hub's part in pairing: the pairing models find a server's own
// HTTP client here, and relay pairing adds the paired server through the hub.

#include "net/DeviceToken.h"
#include "net/api/ServerClient.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"

namespace halvery {

namespace {

// Hub, name and route come in by value, so the coroutine frame owns them until it finishes; a hub
// that is gone when this runs gives null.
QCoro::Task<ServerConnection *> addRelayTo(QPointer<ServerHub> hub, QString name, RelayRoute route)
{
    if (!hub)
        co_return nullptr;
    QCoro::Task<ServerConnection *> adding = hub->addRelay(std::move(name), std::move(route));
    co_return co_await adding;
}

} // namespace

std::shared_ptr<PairingAPI> ServerHub::knownPairingClient(const QUrl &url)
{
    // Addresses are compared by their token account, not as text. The search covers the live hubs
    // in turn and stops at the first connection that has a client and the same account; without
    // one the result is null.
    const QString account = DeviceToken::account(url);
    for (ServerHub *hub : liveHubs()) {
        for (const auto &c : hub->m_connections) {
            if (c->api() && DeviceToken::account(c->entry().url) == account)
                return c->api();
        }
    }
    return nullptr;
}

PairingModel::RelayPairingContext ServerHub::relayPairingContext(
    RelayChannels &channels, KeychainTokenStore tokens, Clock &clock)
{
    PairingModel::RelayPairingContext context { channels, std::move(tokens), clock, {}, {} };
    // The callback may be run after this hub is destroyed, so it holds the hub weakly and
    // addRelayTo checks it.
    context.addRelay = [hub = QPointer<ServerHub>(this)](QString name, RelayRoute route) {
        return addRelayTo(hub, std::move(name), std::move(route));
    };
    return context;
}

std::optional<PairingModel::RelayPairingContext> ServerHub::ownRelayPairingContext()
{
    if (!m_setup.relayChannels || !m_setup.deviceTokens)
        return std::nullopt;
    return relayPairingContext(*m_setup.relayChannels, *m_setup.deviceTokens, *m_clock);
}

} // namespace halvery
