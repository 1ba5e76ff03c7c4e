// Marking the hidden characters of a peer's text, which every view of server
// text pays once per text (on the thread that prepares it):
//  - a reply of a million zero-width spaces, shown as one mark with its count;
//  - a megabyte of prose in several scripts, its joiners spelling, a few
//    hidden characters and emoji sequences among them;
//  - the same prose capped for a notification (only its head is read);
//  - a command of 10,000 emoji sequences, each checked against Unicode's list.

#include "net/text/HiddenMarks.h"
#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

QString prose()
{
    const QString piece = QStringLiteral(
        "The build failed in \u0641\u0627\u06CC\u0644\u200C\u0647\u0627 after \u0DC1\u0DCA\u200D\u0DBB\u0DD3 "
        "and \u0D05\u0D35\u0D28\u0D4D\u200D; see \U0001F469\u200D\U0001F4BB \u2764\uFE0F "
        "Donau\u00ADdampf\u00ADschiff and a hidden\u200Bspace or \u202Eoverride.\n");
    QString out;
    while (out.size() < 1024 * 1024)
        out += piece;
    return out;
}

void BM_MillionZeroWidthSpaces(benchmark::State &state)
{
    const QString text(1'000'000, QChar(0x200B));
    bench::LoopCpu cpu;
    for (auto _ : state) {
        const QString shown = HiddenMarks::revealedProse(text);
        benchmark::DoNotOptimize(shown);
        if (shown != QStringLiteral("\u27E8U+200B \u00D7 1,000,000\u27E9"))
            state.SkipWithError("unexpected marks");
    }
    bench::Verdicts::atMost(state, "a million zero-width spaces marked", cpu.msPerIteration(state), 60, "cpu ms");
}
BENCHMARK(BM_MillionZeroWidthSpaces)->Unit(benchmark::kMillisecond);

void BM_MegabyteOfProse(benchmark::State &state)
{
    const QString text = prose();
    bench::LoopCpu cpu;
    for (auto _ : state) {
        const HiddenMarks::Shown shown = HiddenMarks::revealedProseMapped(text);
        benchmark::DoNotOptimize(shown);
        if (shown.text.size() <= text.size())
            state.SkipWithError("nothing marked");
    }
    bench::Verdicts::atMost(state, "a megabyte of prose marked, mapped", cpu.msPerIteration(state), 150, "cpu ms");
}
BENCHMARK(BM_MegabyteOfProse)->Unit(benchmark::kMillisecond);

void BM_CappedMegabyte(benchmark::State &state)
{
    const QString text = prose();
    bench::LoopCpu cpu;
    for (auto _ : state) {
        const QString shown = HiddenMarks::revealedThenCapped(text, 1000);
        benchmark::DoNotOptimize(shown);
        if (shown.size() > 1001)
            state.SkipWithError("past the cap");
    }
    bench::Verdicts::atMost(state, "a megabyte of prose capped to 1,000", cpu.usPerIteration(state), 500, "cpu us");
}
BENCHMARK(BM_CappedMegabyte)->Unit(benchmark::kMicrosecond);

void BM_CommandOfEmoji(benchmark::State &state)
{
    const QString text
        = QStringLiteral("echo \U0001F3F3\uFE0F\u200D\U0001F308 \U0001F469\u200D\U0001F469\u200D\U0001F467 ")
              .repeated(5000);
    bench::LoopCpu cpu;
    for (auto _ : state) {
        const std::optional<char32_t> first = HiddenMarks::firstHiddenInCommand(text);
        benchmark::DoNotOptimize(first);
        if (first)
            state.SkipWithError("an RGI sequence refused");
    }
    bench::Verdicts::atMost(state, "10,000 emoji sequences in a command", cpu.msPerIteration(state), 40, "cpu ms");
}
BENCHMARK(BM_CommandOfEmoji)->Unit(benchmark::kMillisecond);

} // namespace
