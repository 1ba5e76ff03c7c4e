// The live socket's longest stall of its own thread while a large frame
// comes in: one page of 10,000 earlier chat rows (about 2.3 MB), sent by the
// test session server from a thread of its own, received by the socket
// client, decoded and handed on as a message. A 1 ms timer on the client's
// thread measures the longest gap between its ticks: the longest step that
// blocked the thread (the longest over all pages, and the median page's).
// Beside it, the time of decoding that page at once, which is what the thread
// was blocked for when frames were decoded on it.

#include "BenchCoreApplication.h"
#include "SessionServerThread.h"
#include "net/socket/DirectSocketDialer.h"
#include "net/socket/SocketClient.h"
#include "support/AwaitTask.h"
#include "wire/messages/DecodeMessage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace halvery;

namespace {

QCoreApplication &app()
{
    return bench::coreApplication("bench_socket_decode");
}

QByteArray pageOfRows(int rows)
{
    QByteArray items;
    for (int i = 0; i < rows; ++i) {
        items += (i ? "," : "") + QByteArray(R"({"id":"item-)") + QByteArray::number(i)
            + R"(","at":1700000000000,"kind":"assistant","text":")" + QByteArray(160, 'x') + "\"}";
    }
    return R"({"type":"chat.page","id":"s","before":"item-x","earlierRows":0,"items":[)" + items + "]}";
}

using ServerThread = bench::SessionServerThread;

void longestStall(benchmark::State &state)
{
    app();
    const QByteArray page = pageOfRows(10'000);
    ServerThread server;
    SocketClient client(server.url(), std::make_shared<DirectSocketDialer>(), 20'000);
    client.start();
    test::spinUntil([&] { return server.openSockets() == 1; });
    server.send(R"({"type":"hello","serverVersion":"1","sdkVersion":"1"})");
    test::spinUntil([&] { return client.messages().tryNext().has_value(); });

    qint64 longest = 0;
    std::vector<qint64> perPage; // each page's longest stall
    QElapsedTimer clock;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, clock.restart()); });
    for (auto _ : state) {
        longest = 0;
        clock.start();
        ticker.start();
        server.send(page);
        test::spinUntil([&] { return client.messages().tryNext().has_value(); }, 60'000);
        longest = std::max(longest, clock.elapsed());
        ticker.stop();
        perPage.push_back(longest);
    }
    std::sort(perPage.begin(), perPage.end());
    state.counters["longest_stall_ms"] = double(perPage.back());
    state.counters["median_stall_ms"] = double(perPage[perPage.size() / 2]);
    state.counters["frame_MB"] = double(page.size()) / 1e6;
    // Bound: the socket's thread answers within a frame while a large page
    // comes in (its pings and other sessions' messages wait no longer).
    bench::Verdicts::atMost(state, "socket thread's longest stall, 2.3 MB page", double(perPage.back()), 16, "ms",
        { "the page decoded at once" });
    client.stop();
}
BENCHMARK(longestStall)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Decoding the page on the calling thread, for comparison.
void decodeAtOnce(benchmark::State &state)
{
    const QByteArray page = pageOfRows(10'000);
    const bench::LoopCpu loopCpu;
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeMessage(page));
    state.SetBytesProcessed(state.iterations() * page.size());
    bench::Verdicts::anchor("the page decoded at once", loopCpu.msPerIteration(state), "cpu ms");
}
BENCHMARK(decodeAtOnce)->Unit(benchmark::kMillisecond);

} // namespace
