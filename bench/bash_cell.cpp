// The native Bash cell's costs with warm caches:
//  - a layout with a 20-line coloured output at 700 points (bound 0.2 ms);
//  - a repeat layout over a 2,000-line output shown whole, capped (bound 0.05 ms);
//  - the header line of "cd " and 10,000 backslashes and "x" (bound 1 ms; a backslash run
//    must never backtrack);
//  - preparing 1,000 expanded Bash rows off the GUI thread (reported in ms).

#include "ui/chat/list/ChatRowPreparation.h"
#include "ui/tools/BashToolText.h"
#include "ui/tools/bash/BashToolCellLayout.h"

#include <QtGui/QGuiApplication>

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

// The application is a function-local static, so the first call builds it and later calls do
// nothing. Benchmarks that lay out text call this first, since Qt's font code needs a
// QGuiApplication.
void ensureApp()
{
    // QGuiApplication keeps a reference to argc and the argv pointers, so both must live as long
    // as the application does.
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = { name, nullptr };
    // Must happen before the constructor below, which picks the platform plugin. A value already
    // set in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

// Each line differs, with colours cycling through 31 to 36. For i = 7 the colour is 1 + 7 % 6 = 2,
// giving code 32, then "7", "src/module7" and 49 symbols. The last line has no newline after it.
QString output(int lines)
{
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << QStringLiteral("\x1b[3%1m%2\x1b[0m  src/module%2/file.ts: checked %3 symbols")
                   .arg(1 + i % 6)
                   .arg(i)
                   .arg(i * 7);
    return out.join(u'\n');
}

BashToolCellLayout::Content content(int lines, bool all)
{
    BashToolCellLayout::Content c;
    c.command = QStringLiteral("cd web && npm run build -- --mode production; npm test");
    // The exit line comes on top of the generated ones, so content(20, ...) holds 21 lines.
    c.result = QStringLiteral("Exit code 1\n") + output(lines);
    c.isError = true;
    c.showsAllLines = all;
    c.hasFooter = true;
    return c;
}

void BM_Layout20Lines(benchmark::State &state)
{
    ensureApp();
    const BashToolCellFonts fonts = BashToolCellFonts::make(13, {});
    const BashToolCellLayout::Content c = content(20, false);
    (void)BashToolCellLayout(c, 700, 13, fonts); // warm the caches
    // Created after the warm-up, so the first, cold layout stays out of the measured time.
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        BashToolCellLayout layout(c, 700, 13, fonts);
        benchmark::DoNotOptimize(layout.rowHeight);
    }
    bench::Verdicts::atMost(state, "Bash cell layout, 20 coloured lines", loopCpu.msPerIteration(state), 0.2, "cpu ms");
}
BENCHMARK(BM_Layout20Lines)->Unit(benchmark::kMicrosecond);

void BM_RepeatLayoutCapped2000Lines(benchmark::State &state)
{
    ensureApp();
    const BashToolCellFonts fonts = BashToolCellFonts::make(13, {});
    const BashToolCellLayout::Content c = content(2000, true);
    // This throwaway layout checks that the output really hits the cap and also warms the caches,
    // so the loop times only repeats.
    if (!BashToolCellLayout(c, 700, 13, fonts).output.isCapped)
        state.SkipWithError("not capped");
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        BashToolCellLayout layout(c, 700, 13, fonts);
        benchmark::DoNotOptimize(layout.rowHeight);
    }
    bench::Verdicts::atMost(
        state, "Bash cell repeat layout, 2,000 lines capped", loopCpu.msPerIteration(state), 0.05, "cpu ms");
}
BENCHMARK(BM_RepeatLayoutCapped2000Lines)->Unit(benchmark::kMicrosecond);

void BM_HeaderLineBackslashRun(benchmark::State &state)
{
    // The command is 3 + 10,000 + 1 = 10,004 characters long.
    const QString command = QStringLiteral("cd ") + QString(10'000, u'\\') + QStringLiteral("x");
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        const BashHeaderLine line = BashToolText::headerLine(command, std::nullopt);
        benchmark::DoNotOptimize(line);
    }
    bench::Verdicts::atMost(
        state, "Bash header line over a 10,000-backslash run", loopCpu.msPerIteration(state), 1, "cpu ms");
}
BENCHMARK(BM_HeaderLineBackslashRun)->Unit(benchmark::kMicrosecond);

void BM_Prepare1000BashRows(benchmark::State &state)
{
    ensureApp();
    ChatRowPreparationRequest request;
    request.sessionID = QStringLiteral("s");
    request.width = 700;
    for (int i = 0; i < 1000; ++i) {
        ChatItem item;
        item.id = QStringLiteral("b%1").arg(i);
        item.text = QStringLiteral("Bash: make");
        ToolCall call;
        call.name = QStringLiteral("Bash");
        call.input = QStringLiteral("{\"command\":\"cd app && make -j%1 target%1\"}").arg(i);
        // Results run from 5 to 44 lines. The row number at the end keeps them distinct: rows 0
        // and 40 would otherwise share the same 5 lines.
        call.result = output(5 + i % 40) + QString::number(i);
        item.tool = call;
        request.rows << ChatRowPreparationRow { item.id, { item }, { item.id }, {}, i % 2 == 0 };
    }
    for (auto _ : state) {
        const ChatRowPreparation::Heights heights = ChatRowPreparation::prepare(request);
        if (heights.size() != 1000)
            state.SkipWithError("missing heights");
        benchmark::DoNotOptimize(heights);
    }
}
// The iteration count is fixed because one pass already covers 1,000 rows. The time is reported
// without a bound.
BENCHMARK(BM_Prepare1000BashRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
