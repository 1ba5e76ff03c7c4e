// Relay pairing: from an accepted pairing offer to a paired, relayed server
// in the hub.

#include "net/api/ServerClient.h"
#include "net/ServerError.h"
#include "net/relay/RelayChannels.h"
#include "net/relay/RelayHTTPTransport.h"
#include "store/pairing/PairingModel.h"
#include "store/pairing/RelayPairingError.h"
#include "store/app/StoreLog.h"

namespace halvery {

namespace {

QCoro::Task<std::optional<QString>> currentToken(std::shared_ptr<std::optional<QString>> token)
{
    co_return *token;
}

QCoro::Task<bool> allowEveryServer(QUrl)
{
    co_return true;
}

// The error the user sees for a failed pairing request.
RelayPairingError pairingRequestFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ServerError &error) {
        if (error.kind() == ServerError::Kind::Http) {
            if (error.status() == 429)
                return RelayPairingError::server(QStringLiteral("Too many pairing attempts. Try again in an hour"));
            // Also the relay's made-up 426 for an outdated app.
            return RelayPairingError::server(error.message());
        }
    } catch (...) {
    }
    return RelayPairingError::channel(RelayChannelError::closed(1006));
}

} // namespace

QCoro::Task<ServerConnection *> PairingModel::pairRelay(PairingOffer offer, RelayPairingContext context)
{
    const RelayRoute route = offer.route;
    // A new key for every attempt; it stays in memory until it is stored.
    const NoiseIK::PrivateKey key = NoiseIK::PrivateKey::generate();
    RelayChannel::Mode mode { key, offer.secret };
    const std::shared_ptr<RelayChannel> channel
        = context.makeChannel ? context.makeChannel(route, mode) : context.channels.makeChannel(route, mode);

    std::exception_ptr failure;
    try {
        auto opening = channel->open();
        co_await opening;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        channel->suspend();
        try {
            std::rethrow_exception(failure);
        } catch (const RelayChannelError &error) {
            throw RelayPairingError::channel(error);
        } catch (...) {
            throw RelayPairingError::channel(RelayChannelError(RelayChannelError::Kind::badHandshake));
        }
    }

    // The pairing call sends no token; only the clean-up below, which must
    // identify the new device, sends the granted one.
    auto bearer = std::make_shared<std::optional<QString>>();
    ServerClient::Hooks hooks;
    hooks.token = [bearer](QUrl) { return currentToken(bearer); };
    hooks.onUnauthorized = [](QUrl) {};
    hooks.allowsToken = &allowEveryServer;
    const auto transport = std::make_shared<RelayHTTPTransport>(channel, kRelayPairingTimeoutMs, context.clock);
    const auto client = ServerClient::create(route.syntheticURL(), transport, transport, std::move(hooks));

    const QString name = context.deviceName ? context.deviceName() : defaultDeviceName();
    std::optional<PairingGrant> grant;
    try {
        auto pairing = client->pair(offer.secret, name, QString::fromLatin1(kPlatform));
        grant = co_await pairing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        transport->invalidate();
        channel->suspend();
        throw pairingRequestFailure(failure);
    }

    // The server now holds a device for this key. If the key or the token
    // cannot be kept, nothing of the attempt may stay behind: the server
    // forgets the device, the channel closes and a written key is deleted.
    RelayKeyStorage &keys = context.channels.storage();
    const QString account = DeviceToken::account(route.syntheticURL());
    bool keyWritten = false;
    try {
        auto writingKey = keys.write(key.raw(), route.roomId);
        co_await writingKey;
        keyWritten = true;
        auto writingToken = context.tokens.write(grant->token, account);
        co_await writingToken;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!grant->deviceId.isEmpty()) {
            *bearer = grant->token;
            try {
                auto revoking = client->removeDevice(grant->deviceId);
                co_await revoking;
            } catch (const std::exception &error) {
                qCWarning(lcStore, "Relay pairing: the server did not remove the unusable device: %s", error.what());
            }
        }
        transport->invalidate();
        channel->suspend();
        if (keyWritten) {
            auto removingKey = keys.remove(route.roomId);
            co_await removingKey;
        }
        std::rethrow_exception(failure);
    }

    DeviceTokenEvents::instance().postDidChange();
    transport->invalidate();
    channel->switchToDevice();

    RelayChannels &channels = context.channels;
    channels.adopt(channel, route);
    // While the hub replaces the room's entry, it must not drop the channel
    // just adopted.
    channels.repairing.insert(route.roomId);
    ServerConnection *connection = nullptr;
    try {
        QCoro::Task<ServerConnection *> adding = context.addRelay(QString(), route);
        connection = co_await adding;
    } catch (...) {
        channels.repairing.remove(route.roomId);
        throw;
    }
    channels.repairing.remove(route.roomId);
    co_return connection;
}

} // namespace halvery
