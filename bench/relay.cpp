// Relay channel throughput on loopback (one 64 MiB transfer through the
// stream layer, test relay in between) next to raw AES-256-GCM sealing on
// this machine, and the time of one Noise IK handshake.

#include "net/relay/NoiseIK.h"
#include "net/relay/RelayChannel.h"
#include "support/AwaitTask.h"
#include "support/TestRelay.h"
#include "support/TestServerEndpoint.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_relay";
    static char *argv[] = { name, nullptr };
    static QCoreApplication instance(argc, argv);
    return instance;
}

constexpr qint64 kTransfer = 64 * 1024 * 1024;

struct Room
{
    test::TestRelay relay;
    test::TestServerEndpoint endpoint { relay, Base64URL() };
    std::shared_ptr<RelayChannel> channel;

    static QString Base64URL() { return QStringLiteral("AAECAwQFBgcICQoLDA0ODw"); }

    Room()
    {
        app();
        relay.listen();
        endpoint.connectToRelay();
        const QByteArray payload(kTransfer, 'p');
        endpoint.handler = [payload](const test::TestServerEndpoint::Request &) {
            return test::TestServerEndpoint::Reply { 200, {}, payload, false };
        };
        channel = RelayChannel::create(endpoint.route(), { NoiseIK::PrivateKey::generate(), std::nullopt },
            QtRelaySocket::factory(Clock::system()), Clock::system());
    }
};

void rawAesGcm(benchmark::State &state)
{
    NoiseIK::CipherState cipher(QByteArray(32, 'k'));
    const QByteArray chunk(256 * 1024, 'c');
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher.encrypt(chunk));
        if (cipher.nonce() > (1u << 30))
            cipher.setNonceForTesting(0);
    }
    state.SetBytesProcessed(state.iterations() * chunk.size());
}
BENCHMARK(rawAesGcm);

void channelTransfer(benchmark::State &state)
{
    Room room;
    test::await(room.channel->open());
    for (auto _ : state) {
        auto [head, body] = test::await(room.channel->request({ "GET", "/big", {} }, {}), 120'000);
        if (body.size() != kTransfer)
            state.SkipWithError("short transfer");
    }
    state.SetBytesProcessed(state.iterations() * kTransfer);
}
BENCHMARK(channelTransfer)->Unit(benchmark::kMillisecond)->Iterations(3);

void handshake(benchmark::State &state)
{
    Room room;
    for (auto _ : state) {
        room.channel->suspend();
        test::await(room.channel->open());
    }
}
BENCHMARK(handshake)->Unit(benchmark::kMicrosecond);

} // namespace
