// Relay channel throughput on loopback, each way: one 64 MiB transfer
// through the stream layer, with the test relay and the server's end of the
// channel each on a thread of its own, so the client's thread is what is
// measured. Every transfer also reports the raw AES-256-GCM speed of this
// machine, measured in the same run, and the share of it the channel
// reaches. The client thread's own CPU rate and page faults are reported
// beside it, and the CPU time the peers' threads spent per MB (when the
// client's thread idles, they are what the transfer waits for); a
// download's first transfer (memory mapped for the first time) is reported
// on its own as first_*. Plus the time of one Noise IK handshake.

#include "BenchCoreApplication.h"
#include "RelayBench.h"
#include "net/relay/NoiseIK.h"
#include "net/relay/RelayChannel.h"
#include "support/AwaitTask.h"
#include "support/TestRelay.h"
#include "support/TestServerEndpoint.h"
#include "support/Verdicts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <benchmark/benchmark.h>

#include <ctime>

#include <pthread.h>

using namespace halvery;

namespace {

QCoreApplication &app()
{
    return bench::coreApplication("bench_relay");
}

constexpr qint64 kTransfer = 64 * 1024 * 1024;
constexpr qint64 kChunk = 256 * 1024;

using bench::awaitIdle;
using bench::cipherMBps;
using bench::ClientUsage;

// The relay and the server's end, each on a thread of its own.
class Peers : public QThread
{
public:
    Peers()
    {
        start();
        m_ready.acquire();
    }
    ~Peers() override
    {
        quit();
        wait();
    }
    [[nodiscard]] RelayRoute route() const { return m_route; }
    // The CPU time the relay and the server's end spent so far.
    [[nodiscard]] double cpuSeconds() const
    {
        double seconds = 0;
        for (const clockid_t clock : { m_endpointClock, m_relayClock }) {
            timespec time {};
            clock_gettime(clock, &time);
            seconds += double(time.tv_sec) + double(time.tv_nsec) / 1e9;
        }
        return seconds;
    }

protected:
    void run() override
    {
        pthread_getcpuclockid(pthread_self(), &m_endpointClock);
        test::TestRelay relay;
        relay.listen();
        test::TestServerEndpoint endpoint(relay, QStringLiteral("AAECAwQFBgcICQoLDA0ODw"));
        endpoint.connectToRelay();
        // Transfer after transfer, as a server serves them: nothing is kept
        // for a test to look at, and each request body is taken in where the
        // last one was (readied before the first), not in fresh memory that
        // grows and is faulted in page by page while the client waits.
        endpoint.keepRecords = false;
        endpoint.prepareRequestBody(kTransfer);
        const QByteArray payload(kTransfer, 'p');
        endpoint.handler = [payload](const test::TestServerEndpoint::Request &request) {
            if (request.method == QLatin1String("POST"))
                return test::TestServerEndpoint::Reply { 200, {}, QByteArray::number(request.body.size()), false };
            return test::TestServerEndpoint::Reply { 200,
                { { QStringLiteral("content-length"), QString::number(payload.size()) } }, payload, false };
        };
        m_route = endpoint.route();
        // From here on the server's end asks nothing of the relay (the two
        // only speak over their WebSocket), and the relay runs on a thread of
        // its own, as in the relay process: where users meet them, a relay
        // and a server's end never share a thread, and on one thread each
        // would wait for the other's work.
        QThread relayThread;
        relay.moveToThread(&relayThread);
        relayThread.start();
        QMetaObject::invokeMethod(
            &relay, [this] { pthread_getcpuclockid(pthread_self(), &m_relayClock); }, Qt::BlockingQueuedConnection);
        m_ready.release();
        exec();
        // Back to this thread, where it ends with the server's end.
        QMetaObject::invokeMethod(
            &relay, [&relay, this] { relay.moveToThread(this); }, Qt::BlockingQueuedConnection);
        relayThread.quit();
        relayThread.wait();
    }

private:
    QSemaphore m_ready;
    RelayRoute m_route;
    clockid_t m_endpointClock {};
    clockid_t m_relayClock {};
};

struct Room
{
    // Before the peers' thread starts its event loop.
    QCoreApplication &application = app();
    Peers peers;
    std::shared_ptr<RelayChannel> channel;

    Room()
    {
        channel = RelayChannel::create(peers.route(), { NoiseIK::PrivateKey::generate(), std::nullopt },
            QtRelaySocket::factory(Clock::system()), Clock::system());
    }
};

// The download's speed in this run, the upload's anchor.
double &downloadMBps()
{
    static double mbps = 0;
    return mbps;
}

double report(benchmark::State &state, double seconds, const ClientUsage &client, double peersSeconds)
{
    const double megabytes = double(state.iterations() * kTransfer) / 1e6;
    const double mbps = megabytes / seconds;
    state.counters["MB/s"] = mbps;
    state.counters["cipher_MB/s"] = cipherMBps();
    state.counters["share_of_cipher"] = mbps / cipherMBps();
    // The client's own rate: bytes per second of its thread's CPU time.
    state.counters["client_MB/s"] = megabytes / client.cpuSeconds;
    state.counters["client_share"] = megabytes / client.cpuSeconds / cipherMBps();
    state.counters["client_faults/MB"] = double(client.pageFaults) / megabytes;
    // What the relay and the server's end spent (the test peers, not the
    // client): where the wall time goes when the client is mostly idle.
    state.counters["peers_cpu_ms/MB"] = peersSeconds * 1000.0 / megabytes;
    state.SetBytesProcessed(state.iterations() * kTransfer);
    return mbps;
}

void rawAesGcm(benchmark::State &state)
{
    NoiseIK::CipherState cipher(QByteArray(32, 'k'));
    const QByteArray chunk(kChunk, 'c');
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher.encrypt(chunk));
        if (cipher.nonce() > (1u << 30))
            cipher.setNonceForTesting(0);
    }
    state.SetBytesProcessed(state.iterations() * chunk.size());
}
BENCHMARK(rawAesGcm);

void download(benchmark::State &state)
{
    Room room;
    test::await(room.channel->open());
    // The first transfer maps the memory its body is assembled in (on a
    // virtual machine the system's first touch of a page costs more than
    // the rest of the transfer); its cost is reported on its own and later
    // bodies reuse that memory once their reader let go.
    const ClientUsage coldBefore = ClientUsage::now();
    QElapsedTimer timer;
    timer.start();
    if (awaitIdle(room.channel->request({ "GET", "/big", {} }, {}, {}, kTransfer)).second.size() != kTransfer)
        state.SkipWithError("short transfer");
    const ClientUsage cold = ClientUsage::now() - coldBefore;
    state.counters["first_MB/s"] = double(kTransfer) / 1e6 / (double(timer.nsecsElapsed()) / 1e9);
    state.counters["first_client_MB/s"] = double(kTransfer) / 1e6 / cold.cpuSeconds;
    state.counters["first_faults/MB"] = double(cold.pageFaults) / (double(kTransfer) / 1e6);
    double seconds = 0;
    const double peersBefore = room.peers.cpuSeconds();
    const ClientUsage before = ClientUsage::now();
    for (auto _ : state) {
        timer.start();
        auto [head, body] = awaitIdle(room.channel->request({ "GET", "/big", {} }, {}, {}, kTransfer));
        seconds += double(timer.nsecsElapsed()) / 1e9;
        if (body.size() != kTransfer)
            state.SkipWithError("short transfer");
    }
    downloadMBps() = report(state, seconds, ClientUsage::now() - before, room.peers.cpuSeconds() - peersBefore);
    bench::Verdicts::anchor("relay download in one process", downloadMBps(), "MB/s");
}
BENCHMARK(download)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void upload(benchmark::State &state)
{
    Room room;
    test::await(room.channel->open());
    const QByteArray body(kTransfer, 'u');
    QElapsedTimer timer;
    double seconds = 0;
    const double peersBefore = room.peers.cpuSeconds();
    const ClientUsage before = ClientUsage::now();
    for (auto _ : state) {
        timer.start();
        auto [head, reply] = awaitIdle(room.channel->request({ "POST", "/up", {} }, body));
        seconds += double(timer.nsecsElapsed()) / 1e9;
        if (reply != QByteArray::number(kTransfer))
            state.SkipWithError("short transfer");
    }
    const double mbps = report(state, seconds, ClientUsage::now() - before, room.peers.cpuSeconds() - peersBefore);
    bench::Verdicts::anchor("relay upload in one process", mbps, "MB/s");
    if (downloadMBps() > 0)
        bench::Verdicts::atLeast(state, "relay upload in one process, times the download", mbps / downloadMBps(), 0.5,
            "x", { "relay upload in one process", "relay download in one process" });
}
BENCHMARK(upload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
