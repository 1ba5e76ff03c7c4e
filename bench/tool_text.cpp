// Tool text and diff engine: the costs the chat list pays when it prepares a tool row
// off the GUI thread (each on a cache miss).
//  - the largest diff middle allowed, 1000 x 1000 changed lines with word highlights;
//  - a 5-line edit in a 5,000-line file (prefix and suffix trimmed before the diff);
//  - grouping 10,000 lines of grep output by file;
//  - highlighting a numbered 2,000-line listing.

#include "ui/tools/EditDiff.h"
#include "ui/tools/ToolResultText.h"

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

QString codeLines(int count, int variant, int from = 0)
{
    QStringList lines;
    for (int i = from; i < from + count; ++i)
        lines << QStringLiteral("    let value%1 = compute(%1, factor: %2) // step %1").arg(i).arg(variant);
    return lines.join(u'\n') + u'\n';
}

void BM_DiffMiddle1000x1000(benchmark::State &state)
{
    const QString oldText = codeLines(1000, 1);
    const QString newText = codeLines(1000, 2);
    for (auto _ : state) {
        const auto result = EditDiff::result(oldText, newText);
        benchmark::DoNotOptimize(result);
        if (!result || result->added != 1000)
            state.SkipWithError("unexpected diff");
    }
}
BENCHMARK(BM_DiffMiddle1000x1000)->Unit(benchmark::kMillisecond);

void BM_FiveLineEditIn5000Lines(benchmark::State &state)
{
    const QString oldText = codeLines(2500, 1) + codeLines(5, 1, 2500) + codeLines(2495, 1, 2505);
    const QString newText = codeLines(2500, 1) + codeLines(5, 2, 2500) + codeLines(2495, 1, 2505);
    for (auto _ : state) {
        const auto result = EditDiff::result(oldText, newText);
        benchmark::DoNotOptimize(result);
        if (!result || result->added != 5)
            state.SkipWithError("unexpected diff");
    }
}
BENCHMARK(BM_FiveLineEditIn5000Lines)->Unit(benchmark::kMillisecond);

void BM_Grep10000Lines(benchmark::State &state)
{
    QStringList lines;
    for (int i = 0; i < 10000; ++i) {
        const QString path = QStringLiteral("/Users/ann/src/app/Sources/Feature%1/View.swift").arg(i / 25);
        lines << (i % 5 == 4 ? QStringLiteral("--")
                             : QStringLiteral("%1%2%3%4    let view = makeView(%3)")
                                   .arg(path, i % 2 ? QStringLiteral("-") : QStringLiteral(":"))
                                   .arg(i)
                                   .arg(i % 2 ? QStringLiteral("-") : QStringLiteral(":")));
    }
    const QString output = lines.join(u'\n');
    for (auto _ : state) {
        const auto groups = ToolResultText::grepGroups(output);
        benchmark::DoNotOptimize(groups);
        if (!groups || groups->size() != 400)
            state.SkipWithError("unexpected groups");
    }
}
BENCHMARK(BM_Grep10000Lines)->Unit(benchmark::kMillisecond);

void BM_Listing2000Lines(benchmark::State &state)
{
    QStringList lines;
    for (int i = 1; i <= 2000; ++i)
        lines << QStringLiteral("%1\u2192    let value%2 = \"text\" + compute(%2) // note").arg(i, 6).arg(i);
    const QString text = lines.join(u'\n');
    int round = 0;
    for (auto _ : state) {
        // A new text each round, so every round misses the listing cache; the result text
        // exists before the call, as a call's result does.
        state.PauseTiming();
        const QString result = text + QString::number(++round);
        state.ResumeTiming();
        const AttributedText listing = ToolResultText::listing(result, QStringLiteral("/src/app/main.swift"));
        benchmark::DoNotOptimize(listing);
    }
}
BENCHMARK(BM_Listing2000Lines)->Unit(benchmark::kMillisecond);

} // namespace
