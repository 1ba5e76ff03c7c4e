// Decoding a mixed stream of server frames, as the live socket sees it, from
// the shared generator: chat updates of one to three items of real turns
// (prompts, replies of 1-4 KB of Markdown, Bash and Read runs with their
// output), session summaries and now and then a board of 40 blocks. Reports
// frames and bytes per second, beside the anchor: Qt's parse alone of the
// same frames (the floor under any decoder built on it).
// Frames under the socket's off-thread size are decoded on the GUI thread:
// the stream's mean per frame and the worst frame's CPU time are bounded
// (0.25 ms mean, 2 ms worst, an eighth of a frame).

#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/DecodeMessage.h"
#include "wire/messages/ServerToApp.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonDocument>

using namespace halvery;

namespace {

// What the socket decodes on the GUI thread: frames below it go to a worker.
constexpr qsizetype kGuiThreadFrameBytes = 128 * 1024;

// Mostly small chat updates, some session summaries, now and then a board.
const QList<QByteArray> &mixedStream()
{
    static const QList<QByteArray> frames = [] {
        bench::RealisticSessions generator(79);
        QList<QByteArray> out;
        const QByteArray boardFrame = wire::encodeJson(ServerToApp { server_to_app::Board { generator.board(40) } });
        int next = 0;
        for (int turn = 0; turn < 25; ++turn) {
            const QList<ChatItem> items = generator.turn(next);
            for (qsizetype at = 0; at < items.size();) {
                const qsizetype count = std::min<qsizetype>(generator.between(1, 3), items.size() - at);
                out.append(wire::encodeJson(
                    ServerToApp { server_to_app::Chat { QStringLiteral("session-1"), items.mid(at, count), false } }));
                at += count;
                if (generator.chance(25))
                    out.append(wire::encodeJson(ServerToApp { server_to_app::Session { generator.session(turn) } }));
            }
            if (turn % 6 == 0)
                out.append(boardFrame);
        }
        // The socket hands larger frames to a worker.
        out.removeIf([](const QByteArray &frame) { return frame.size() >= kGuiThreadFrameBytes; });
        return out;
    }();
    return frames;
}

qint64 bytesOf(const QList<QByteArray> &frames)
{
    qint64 bytes = 0;
    for (const QByteArray &f : frames)
        bytes += f.size();
    return bytes;
}

// The JSON parse alone, as the floor under the decoding figures: the anchor.
void parseMixedStream(benchmark::State &state)
{
    const QList<QByteArray> &frames = mixedStream();
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        for (const QByteArray &f : frames) {
            auto doc = QJsonDocument::fromJson(f);
            benchmark::DoNotOptimize(doc);
        }
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
    state.SetBytesProcessed(state.iterations() * bytesOf(frames));
    bench::Verdicts::anchor("Qt parse alone, per frame", loopCpu.msPerIteration(state) / double(frames.size()), "ms");
}
BENCHMARK(parseMixedStream);

void decodeMixedStream(benchmark::State &state)
{
    const QList<QByteArray> &frames = mixedStream();
    const bench::LoopCpu loopCpu;
    double worst = 0;
    for (auto _ : state) {
        for (const QByteArray &f : frames) {
            const double cpu = bench::threadCpuMs();
            auto message = decodeMessage(f);
            benchmark::DoNotOptimize(message);
            worst = std::max(worst, bench::threadCpuMs() - cpu);
            if (!message)
                state.SkipWithError("a frame did not decode");
        }
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
    state.SetBytesProcessed(state.iterations() * bytesOf(frames));
    state.counters["frames/s"]
        = benchmark::Counter(double(frames.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["frames"] = double(frames.size());
    state.counters["largest_kb"] = double(std::ranges::max(frames, {}, &QByteArray::size).size()) / 1024.0;
    state.counters["worst_ms"] = worst;
    bench::Verdicts::atMost(state, "realistic server frame decoded on the GUI thread, mean (cpu)",
        loopCpu.msPerIteration(state) / double(frames.size()), 0.25, "ms", { "Qt parse alone, per frame" });
    bench::Verdicts::atMost(state, "realistic server frame decoded on the GUI thread, worst (cpu)", worst, 2, "ms");
}
BENCHMARK(decodeMixedStream);

void decodeBoardFrame(benchmark::State &state)
{
    const QByteArray f
        = wire::encodeJson(ServerToApp { server_to_app::Board { bench::RealisticSessions(79).board(40) } });
    for (auto _ : state) {
        auto message = decodeMessage(f);
        benchmark::DoNotOptimize(message);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * f.size());
}
BENCHMARK(decodeBoardFrame);

} // namespace
