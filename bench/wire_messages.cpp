// Decoding throughput of a mixed stream of server frames, as the live socket
// sees it: chat updates, session summaries and boards. Reports frames per
// second and bytes per second.

#include "wire/messages/DecodeMessage.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace halvery;

namespace {

QJsonObject chatItem(int i)
{
    return QJsonObject { { "id", QStringLiteral("item-%1").arg(i) }, { "at", 1700000000000.0 + i },
        { "kind", i % 3 == 0 ? "person" : "claude" },
        { "text", QStringLiteral("Some reply text with **markdown** and `code`, line %1.").arg(i) } };
}

QJsonObject sessionInfo(int i)
{
    return QJsonObject { { "id", QStringLiteral("s%1").arg(i) }, { "sessionId", QStringLiteral("agent-%1").arg(i) },
        { "cwd", "/home/user/projects/halvery" }, { "title", "Refactor the wire layer" },
        { "status", i % 2 ? "working" : "idle" }, { "model", "opus" }, { "permissionMode", "default" },
        { "createdAt", 1700000000000.25 }, { "updatedAt", 1700000001000.5 } };
}

QJsonObject listItem(int line, int depth)
{
    QJsonArray inner;
    if (depth > 0) {
        QJsonArray items;
        for (int i = 0; i < 2; ++i)
            items.append(listItem(line * 10 + i, depth - 1));
        inner.append(QJsonObject { { "kind", "list" }, { "items", items }, { "hasGapBefore", false } });
    }
    return QJsonObject { { "line", line }, { "source", "- item" }, { "marker", "-" }, { "isOrdered", false },
        { "isLettered", false }, { "answer", QStringLiteral("A%1").arg(line) }, { "text", "An item" },
        { "inner", inner }, { "hasGapBefore", false } };
}

QJsonObject board()
{
    QJsonArray blocks;
    for (int b = 0; b < 12; ++b) {
        QJsonArray items;
        for (int i = 0; i < 4; ++i)
            items.append(listItem(b * 100 + i, 2));
        const QJsonArray runs { QJsonObject { { "kind", "text" }, { "text", "A paragraph of board text." },
                                    { "line", b }, { "hasGapBefore", false } },
            QJsonObject { { "kind", "list" }, { "items", items }, { "hasGapBefore", true }, { "title", "Pick one" } } };
        blocks.append(QJsonObject { { "line", b * 100 },
            { "segments",
                QJsonArray { QJsonObject { { "kind", "markdown" }, { "line", b * 100 }, { "runs", runs } },
                    QJsonObject { { "kind", "run" }, { "line", b * 100 + 50 }, { "command", "make" } } } } });
    }
    return QJsonObject { { "id", "s1" }, { "path", "/b.md" }, { "updatedAt", 1700000000000.5 },
        { "todos", QJsonArray { QJsonObject { { "text", "t" }, { "state", "done" }, { "line", 3 } } } },
        { "blocks", blocks }, { "problems", QJsonArray {} }, { "text", "board text" } };
}

QByteArray frame(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Mostly small chat updates, some session summaries, now and then a board.
QList<QByteArray> mixedStream()
{
    QList<QByteArray> frames;
    const QByteArray boardFrame = frame(QJsonObject { { "type", "board" }, { "board", board() } });
    for (int i = 0; i < 100; ++i) {
        QJsonArray items;
        for (int k = 0; k < 1 + i % 3; ++k)
            items.append(chatItem(i * 3 + k));
        frames.append(
            frame(QJsonObject { { "type", "chat" }, { "id", "s1" }, { "items", items }, { "reset", false } }));
        if (i % 4 == 0)
            frames.append(frame(QJsonObject { { "type", "session" }, { "session", sessionInfo(i) } }));
        if (i % 25 == 0)
            frames.append(boardFrame);
    }
    return frames;
}

void decodeMixedStream(benchmark::State &state)
{
    const QList<QByteArray> frames = mixedStream();
    qint64 bytes = 0;
    for (const QByteArray &f : frames)
        bytes += f.size();
    for (auto _ : state) {
        for (const QByteArray &f : frames) {
            auto message = decodeMessage(f);
            benchmark::DoNotOptimize(message);
        }
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["frames/s"]
        = benchmark::Counter(double(frames.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(decodeMixedStream);

void decodeBoardFrame(benchmark::State &state)
{
    const QByteArray f = frame(QJsonObject { { "type", "board" }, { "board", board() } });
    for (auto _ : state) {
        auto message = decodeMessage(f);
        benchmark::DoNotOptimize(message);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * f.size());
}
BENCHMARK(decodeBoardFrame);

} // namespace

namespace {
// The JSON parse alone, as the floor under the decoding figures.
void parseMixedStream(benchmark::State &state)
{
    const QList<QByteArray> frames = mixedStream();
    for (auto _ : state) {
        for (const QByteArray &f : frames) {
            auto doc = QJsonDocument::fromJson(f);
            benchmark::DoNotOptimize(doc);
        }
    }
    state.SetItemsProcessed(state.iterations() * frames.size());
}
BENCHMARK(parseMixedStream);
} // namespace
