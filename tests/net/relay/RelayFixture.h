#pragma once

// A relay room on loopback with the test relay, the test server endpoint and
// a channel of this client to it. Timers run on a virtual clock.

#include "net/relay/Base64URL.h"
#include "net/relay/RelayChannel.h"
#include "support/AwaitTask.h"
#include "support/TestRelay.h"
#include "support/TestServerEndpoint.h"

#include <QtTest/QTest>

namespace halvery::test {

inline QString randomRoomId()
{
    return Base64URL::encode(NoiseIK::PrivateKey::generate().raw().left(16));
}

struct RelayFixture
{
    VirtualClock clock;
    TestRelay relay;
    QString roomId = randomRoomId();
    TestServerEndpoint endpoint { relay, roomId };
    NoiseIK::PrivateKey phoneKey = NoiseIK::PrivateKey::generate();
    std::shared_ptr<RelayChannel> channel;

    explicit RelayFixture(bool connectServer = true)
    {
        if (!relay.listen())
            throw std::runtime_error("relay did not listen");
        if (connectServer && !endpoint.connectToRelay())
            throw std::runtime_error("server end did not connect");
        channel = RelayChannel::create(
            endpoint.route(), RelayChannel::Mode { phoneKey, std::nullopt }, QtRelaySocket::factory(clock), clock);
    }

    // Real loopback traffic, virtual timers: spin until `done`.
    template <class Pred> void until(Pred done) { spinUntil(done, kEventuallyMs); }

    // Whether the server's end received a frame of type F that `match`es
    // (credit grants may follow it).
    template <class F, class Pred> [[nodiscard]] bool received(Pred match) const
    {
        for (const ChannelFrame &frame : endpoint.framesReceived()) {
            if (const F *f = frame.as<F>(); f && match(*f))
                return true;
        }
        return false;
    }

    std::pair<RelayResponseHead, QByteArray> get(const QString &path, QByteArray body = {})
    {
        return await(channel->request(RelayRequestHead { body.isEmpty() ? "GET" : "POST", path, {} }, body));
    }
};

inline std::optional<RelayChannelError> channelError(const std::function<void()> &fn)
{
    return thrown<RelayChannelError>(fn);
}

} // namespace halvery::test
