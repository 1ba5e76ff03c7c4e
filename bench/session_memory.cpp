// What a held session costs: a chat of 1,000, 10,000 or 50,000 items
// decoded from the server's frame, applied to the store and grouped into
// rows as the chat list reads them. Reports the heap the session holds and
// the growth of the process's resident memory beside the size of the JSON it
// came from ("x json"), and, as an anchor, the same JSON held as a
// QJsonDocument. Bound: the held session takes no more heap than that tree.

#include "BenchStore.h"
#include "store/session/SessionState.h"
#include "support/Verdicts.h"
#include "wire/messages/DecodeMessage.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

using namespace halvery;

namespace {

QString sentence(int i, int words)
{
    static const char *const kWords[] = { "parser", "token", "the", "input", "newline", "test", "fails", "when",
        "reading", "buffer", "we", "keep", "last", "value", "function", "returns", "error", "file", "line", "and" };
    QString out;
    for (int w = 0; w < words; ++w) {
        if (w)
            out += u' ';
        out += QLatin1String(kWords[(i * 7 + w * 13) % 20]);
    }
    return out + QStringLiteral(" (%1).").arg(i);
}

// A session as agents produce it: prompts, replies with Markdown and a cost
// at the end of each turn, and many tool calls with their input and output.
QJsonObject itemJson(int i)
{
    const double at = 1'700'000'000'000.0 + i * 1500.25;
    QJsonObject o { { "id", QStringLiteral("item-%1").arg(i) }, { "at", at },
        { "messageId", QStringLiteral("msg_01H%1").arg(i / 3, 8, 10, QChar(u'0')) } };
    const QJsonObject cost { { "totalUsd", 0.0421 }, { "contextUsd", 0.03 }, { "cacheWriteUsd", 0.01 },
        { "outputUsd", 0.0021 }, { "inputTokens", 1200 + i }, { "outputTokens", 340 }, { "cacheReadTokens", 45000 },
        { "cacheWriteTokens", 800 } };
    switch (i % 10) {
    case 0:
        o.insert("kind", "person");
        o.insert("text", sentence(i, 18 + i % 40));
        o.remove("messageId");
        break;
    case 1:
    case 5:
        o.insert("kind", "claude");
        o.insert("text",
            QString(QStringLiteral("I'll look at `src/parse_%1.cpp` first.\n\n").arg(i) + sentence(i, 30 + i % 90)
                + QStringLiteral("\n\n- ") + sentence(i + 1, 12) + QStringLiteral("\n- ") + sentence(i + 2, 9)));
        o.insert("callCost", cost);
        break;
    case 9:
        o.insert("kind", "claude");
        o.insert("text", sentence(i, 20 + i % 30));
        o.insert("cost", cost);
        o.insert("workedMs", 12500 + i);
        o.insert("turnOutcome", "worked");
        break;
    default: {
        o.insert("kind", "tool");
        o.insert("text", "");
        QString result;
        for (int line = 0; line < 3 + i % 12; ++line)
            result += sentence(i + line, 8) + u'\n';
        o.insert("tool",
            QJsonObject { { "useId", QStringLiteral("toolu_01%1").arg(i, 10, 10, QChar(u'0')) },
                { "name", i % 3 ? "Bash" : "Read" },
                { "input",
                    QStringLiteral(
                        R"({"command":"ctest --output-on-failure -R parser_%1","description":"Run the tests"})")
                        .arg(i) },
                { "result", result }, { "isError", false }, { "resultAt", at + 2000.5 } });
        break;
    }
    }
    return o;
}

QByteArray chatFrame(int count)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(itemJson(i));
    return QJsonDocument(QJsonObject { { "type", "chat" }, { "id", "s" }, { "items", items }, { "reset", true } })
        .toJson(QJsonDocument::Compact);
}

size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

constexpr double kMiB = 1024.0 * 1024.0;

void BM_HeldSession(benchmark::State &state)
{
    bench::ensureCoreApp();
    const QByteArray frame = chatFrame(int(state.range(0)));
    double held = 0;
    double resident = 0;
    for (auto _ : state) {
        bench::BenchStore bench;
        AppStore &store = *bench.store;
        const size_t before = heapInUse();
        const double rssBefore = residentMiB();
        store.apply(*decodeMessage(frame));
        SessionState &session = store.state(QStringLiteral("s"));
        benchmark::DoNotOptimize(session.runChat().size());
        benchmark::DoNotOptimize(session.chatRows().size());
        held = double(heapInUse() - before);
        resident = residentMiB() - rssBefore;
        if (session.chat().size() != state.range(0))
            state.SkipWithError("not all items held");
    }
    state.counters["json MiB"] = double(frame.size()) / kMiB;
    state.counters["held MiB"] = held / kMiB;
    state.counters["x json"] = held / double(frame.size());
    state.counters["rss MiB"] = resident;
    // The anchor, measured here so the ratio is of the same frame.
    const size_t treeBefore = heapInUse();
    double tree = 0;
    {
        const QJsonDocument document = QJsonDocument::fromJson(frame);
        tree = double(heapInUse() - treeBefore);
        benchmark::DoNotOptimize(document.isObject());
    }
    const std::string shape = std::to_string(state.range(0)) + " items";
    bench::Verdicts::anchor("the frame held as Qt's JSON tree, " + shape, tree / kMiB, "MiB");
    bench::Verdicts::atMost(state, "session held, times Qt's JSON tree of its frame, " + shape,
        tree > 0 ? held / tree : 0, 1, "x", { "the frame held as Qt's JSON tree, " + shape });
}

// The anchor: the same frame held as Qt's JSON tree.
void BM_HeldJsonDocument(benchmark::State &state)
{
    const QByteArray frame = chatFrame(int(state.range(0)));
    double held = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        const QJsonDocument document = QJsonDocument::fromJson(frame);
        held = double(heapInUse() - before);
        benchmark::DoNotOptimize(document.isObject());
    }
    state.counters["json MiB"] = double(frame.size()) / kMiB;
    state.counters["held MiB"] = held / kMiB;
    state.counters["x json"] = held / double(frame.size());
}

} // namespace

BENCHMARK(BM_HeldSession)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldJsonDocument)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Iterations(1)->Unit(benchmark::kMillisecond);
