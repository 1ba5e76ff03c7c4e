// Relay transfers as users meet them: the test relay and the server's end run
// as a process of their own on loopback (relay_peers), WebSockets on both
// sides, and this process is only the client. A 32 MiB body is downloaded
// and uploaded through the relay channel; each is reported as MB/s beside
// the raw AES-256-GCM speed measured in the same run, and as the client's
// CPU time per MB (the whole client process: every thread it runs for the
// transfer), with verdict lines. A download's first transfer (memory mapped
// for the first time) is reported on its own.

#include "BenchCoreApplication.h"
#include "RelayBench.h"
#include "net/relay/RelayChannel.h"
#include "support/Verdicts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace halvery;
using bench::awaitIdle;
using bench::cipherMBps;
using bench::ClientUsage;

namespace {

QCoreApplication &app()
{
    return bench::coreApplication("bench_relay_process");
}

constexpr qint64 kTransfer = 32 * 1024 * 1024;
constexpr double kMegabytes = double(kTransfer) / 1e6;

// The relay process, started for one benchmark and ended with it.
class Peers
{
public:
    Peers()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(HALVERY_RELAY_PEERS_PATH), { QString::number(kTransfer) });
        QByteArray line;
        while (!line.endsWith('\n') && m_process.waitForReadyRead(30'000))
            line += m_process.readLine();
        const QStringList parts = QString::fromUtf8(line.trimmed()).split(u' ');
        if (parts.size() == 4 && parts[0] == QLatin1String("route"))
            m_route = RelayRoute { parts[1], parts[2], parts[3] };
    }
    ~Peers()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5'000))
            m_process.kill();
        m_process.waitForFinished();
    }
    [[nodiscard]] const std::optional<RelayRoute> &route() const { return m_route; }
    // The relay process's CPU time so far (user and system, from /proc).
    [[nodiscard]] double cpuSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // The fields after the command's closing parenthesis: utime and
        // stime are the 12th and 13th.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return 0;
        return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }

private:
    QProcess m_process;
    std::optional<RelayRoute> m_route;
};

struct Room
{
    QCoreApplication &application = app();
    Peers peers;
    std::shared_ptr<RelayChannel> channel;

    bool open()
    {
        if (!peers.route())
            return false;
        channel = RelayChannel::create(*peers.route(), { NoiseIK::PrivateKey::generate(), std::nullopt },
            QtRelaySocket::factory(Clock::system()), Clock::system());
        return awaitIdle([](QCoro::Task<void> opening) -> QCoro::Task<bool> {
            co_await std::move(opening);
            co_return true;
        }(channel->open()));
    }
};

void report(benchmark::State &state, const char *way, double seconds, const ClientUsage &client, double peersSeconds)
{
    const double megabytes = double(state.iterations()) * kMegabytes;
    const double mbps = megabytes / seconds;
    const double share = mbps / cipherMBps();
    const double cpuMsPerMB = client.cpuSeconds * 1000.0 / megabytes;
    state.counters["MB/s"] = mbps;
    state.counters["cipher_MB/s"] = cipherMBps();
    state.counters["share_of_cipher"] = share;
    state.counters["client_cpu_ms/MB"] = cpuMsPerMB;
    state.counters["client_faults/MB"] = double(client.pageFaults) / megabytes;
    // What the relay and the server's end spent (the test peers, not the
    // client): where the wall time goes when the client is mostly idle.
    state.counters["peers_cpu_ms/MB"] = peersSeconds * 1000.0 / megabytes;
    state.SetBytesProcessed(state.iterations() * kTransfer);
    const std::string name = std::string("relay process, ") + way;
    bench::Verdicts::anchor("AES-256-GCM on this machine", cipherMBps(), "MB/s");
    bench::Verdicts::atMost(state, name + ": client CPU per MB", cpuMsPerMB, 5, "ms");
    bench::Verdicts::atLeast(
        state, name + ": speed, times AES-256-GCM", share, 0.25, "x", { "AES-256-GCM on this machine" });
}

void download(benchmark::State &state)
{
    cipherMBps();
    Room room;
    if (!room.open()) {
        state.SkipWithError("the relay process gave no route");
        return;
    }
    const ClientUsage coldBefore = ClientUsage::now(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    if (awaitIdle(room.channel->request({ "GET", "/big", {} }, {}, {}, kTransfer)).second.size() != kTransfer)
        state.SkipWithError("short transfer");
    const ClientUsage cold = ClientUsage::now(RUSAGE_SELF) - coldBefore;
    state.counters["first_MB/s"] = kMegabytes / (double(timer.nsecsElapsed()) / 1e9);
    state.counters["first_client_cpu_ms/MB"] = cold.cpuSeconds * 1000.0 / kMegabytes;
    double seconds = 0;
    const double peersBefore = room.peers.cpuSeconds();
    const ClientUsage before = ClientUsage::now(RUSAGE_SELF);
    for (auto _ : state) {
        timer.start();
        auto [head, body] = awaitIdle(room.channel->request({ "GET", "/big", {} }, {}, {}, kTransfer));
        seconds += double(timer.nsecsElapsed()) / 1e9;
        if (body.size() != kTransfer)
            state.SkipWithError("short transfer");
    }
    report(state, "download", seconds, ClientUsage::now(RUSAGE_SELF) - before, room.peers.cpuSeconds() - peersBefore);
}
BENCHMARK(download)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void upload(benchmark::State &state)
{
    cipherMBps();
    Room room;
    if (!room.open()) {
        state.SkipWithError("the relay process gave no route");
        return;
    }
    const QByteArray body(kTransfer, 'u');
    QElapsedTimer timer;
    double seconds = 0;
    const double peersBefore = room.peers.cpuSeconds();
    const ClientUsage before = ClientUsage::now(RUSAGE_SELF);
    for (auto _ : state) {
        timer.start();
        auto [head, reply] = awaitIdle(room.channel->request({ "POST", "/up", {} }, body));
        seconds += double(timer.nsecsElapsed()) / 1e9;
        if (reply != QByteArray::number(kTransfer))
            state.SkipWithError("short transfer");
    }
    report(state, "upload", seconds, ClientUsage::now(RUSAGE_SELF) - before, room.peers.cpuSeconds() - peersBefore);
}
BENCHMARK(upload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
