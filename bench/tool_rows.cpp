// Tool rows of the chat, with warm diff and text caches:
// - an opened tool run of 50 calls, each with a 20-line result shown, configured and laid
//   out at 700 pt in a fresh cell as the list does when the row comes into view (ms; bound 8);
// - scroll frames over a fully shown 10,000-line result: one 600-pt viewport painted per
//   frame, 40 points further down each time (ms per frame; bound 4);
// - edit diffs: a 200-row diff (100 edited lines, paired word by word, syntax coloured)
//   built and laid out at 700 pt as a cell does when it shows the row (ms; bound 4), and
//   its first paint into a 600-pt viewport, which shapes the lines shown (ms).
// The same on the shared generator's Bash runs (builds, test runs and diffs of 20-400
// output lines), each laid out in a fresh cell as the list does when the row comes into
// view, on the GUI thread's CPU time, with verdicts: an opened run of 50 Bash calls <= 8 ms,
// an opened Bash row (the worst of 200) <= 8 ms.

#include "BenchApplication.h"
#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "ui/chat/list/ChatListEntry.h"
#include "ui/chat/list/ChatRowCellRegistry.h"
#include "ui/chat/list/ChatRowPreparation.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/markdown/MarkdownColors.h"
#include "ui/theme/AppTypography.h"
#include "ui/tools/EditDiffView.h"
#include "ui/tools/ToolRowCell.h"
#include "ui/tools/ToolRunRowCell.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace halvery;

namespace {

AppTypography typography()
{
    AppTypography t;
    t.baseSize = AppTypography::defaultBodySize;
    return t;
}

// ---- edit diffs

EditDiff::Change editedLines(int count)
{
    QString oldText;
    QString newText;
    for (int i = 0; i < count; ++i) {
        oldText += QStringLiteral("    total = compute(items[%1], factor=%2)  # step\n").arg(i).arg(i * 3);
        newText += QStringLiteral("    total = compute(items[%1], factor=%2, strict=True)  # step\n").arg(i).arg(i * 3);
    }
    return EditDiff::Change { oldText, newText, false };
}

void editDiffLayout200Rows(benchmark::State &state)
{
    bench::offscreenApplication();
    const QList<EditDiff::Change> changes { editedLines(100) };
    const QString path = QStringLiteral("/src/app/model.py");
    // Warm the caches as the chat list's row preparation does before a row shows.
    {
        EditDiffView warm;
        warm.setAppearance(typography(), false);
        warm.setChanges(changes, path, std::nullopt);
        warm.layOut(700);
        if (warm.shownRowCount() != 200)
            state.SkipWithError("the diff does not have 200 rows");
    }
    for (auto _ : state) {
        EditDiffView view;
        view.setAppearance(typography(), false);
        view.setChanges(changes, path, std::nullopt);
        benchmark::DoNotOptimize(view.layOut(700));
    }
}
BENCHMARK(editDiffLayout200Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

void editDiffFirstPaint(benchmark::State &state)
{
    bench::offscreenApplication();
    const QList<EditDiff::Change> changes { editedLines(100) };
    const QString path = QStringLiteral("/src/app/model.py");
    QImage canvas(700, 600, QImage::Format_ARGB32_Premultiplied);
    const MarkdownColors colors = MarkdownColors::light();
    for (auto _ : state) {
        state.PauseTiming();
        EditDiffView view;
        view.setAppearance(typography(), false);
        view.setChanges(changes, path, std::nullopt);
        view.layOut(700);
        state.ResumeTiming();
        QPainter painter(&canvas);
        painter.setClipRect(QRectF(0, 0, 700, 600));
        view.paint(painter, colors);
    }
}
BENCHMARK(editDiffFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- tool runs and long results

ChatCellEnvironment environment()
{
    ChatCellEnvironment env;
    env.typography = typography();
    return env;
}

ChatItem toolCall(const QString &id, int resultLines)
{
    ChatItem item;
    item.id = id;
    item.kind = ChatItemKind::tool;
    item.text = QStringLiteral("Read /src/app/module_%1.cpp").arg(id);
    ToolCall call;
    call.useId = QStringLiteral("use-") + id;
    call.name = QStringLiteral("Read");
    call.input = QStringLiteral("{\"file_path\":\"/src/app/module_%1.cpp\"}").arg(id);
    QStringList lines;
    for (int i = 1; i <= resultLines; ++i)
        lines << QStringLiteral("%1\u2192    const int value_%1 = compute(items[%1]); // step").arg(i, 6);
    call.result = lines.join(u'\n');
    item.tool = call;
    return item;
}

// An opened run of 50 distinct calls, each opened, made by `call`.
ChatListEntry openedRun(ChatItem (*call)(const QString &, int))
{
    ChatRowModel model;
    model.kind = ChatRowModel::Kind::toolRun;
    model.id = QStringLiteral("run-0");
    ChatRowContext context;
    context.expandedIDs.insert(model.id);
    for (int i = 0; i < 50; ++i) {
        model.items << call(QString::number(i), 40);
        context.expandedIDs.insert(QString::number(i));
    }
    return ChatListEntry::row(model, context, ChatRowCost {});
}

// Lays out the run's cell afresh each iteration; `bash` asks that its lines show as Bash lines.
void layOutRun(benchmark::State &state, const ChatListEntry &entry, bool bash)
{
    bench::offscreenApplication();
    const ChatCellEnvironment env = environment();
    {
        ToolRunRowCell warm;
        warm.configure(entry, QStringLiteral("s"), env);
        warm.layOut(700);
        if (warm.views().size() != 50 || (bash && !warm.views().front()->bashLine()))
            state.SkipWithError("the run does not show its 50 calls");
    }
    for (auto _ : state) {
        ToolRunRowCell cell;
        cell.configure(entry, QStringLiteral("s"), env);
        benchmark::DoNotOptimize(cell.layOut(700));
    }
}

void openedRunLayout50Calls(benchmark::State &state)
{
    layOutRun(state, openedRun(toolCall), false);
}
BENCHMARK(openedRunLayout50Calls)->Unit(benchmark::kMillisecond)->UseRealTime();

ChatItem bashCall(const QString &id, int outputLines)
{
    ChatItem item;
    item.id = id;
    item.kind = ChatItemKind::tool;
    item.text = QStringLiteral("Bash: make -j8 target_%1").arg(id);
    ToolCall call;
    call.useId = QStringLiteral("use-") + id;
    call.name = QStringLiteral("Bash");
    call.input = QStringLiteral("{\"command\":\"cd /src/app && make -j8 target_%1 && ./run --all\"}").arg(id);
    QStringList lines;
    for (int i = 1; i <= outputLines; ++i)
        lines << QStringLiteral("[%1/%2] \u001b[32mBuilding\u001b[0m module_%1.o from module_%1.cpp").arg(i).arg(id);
    call.result = lines.join(u'\n');
    item.tool = call;
    return item;
}

void openedBashRunLayout50Calls(benchmark::State &state)
{
    layOutRun(state, openedRun(bashCall), true);
}
BENCHMARK(openedBashRunLayout50Calls)->Unit(benchmark::kMillisecond)->UseRealTime();

void openedBashRunPrepared50Calls(benchmark::State &state)
{
    bench::offscreenApplication();
    const ChatListEntry entry = openedRun(bashCall);
    const auto *row = entry.asRow();
    ChatRowPreparationRequest request;
    request.sessionID = QStringLiteral("s");
    request.width = 700;
    request.typography = typography();
    ChatRowPreparationRow prepared;
    prepared.rowID = row->model.id;
    prepared.items = row->model.items;
    prepared.expandedIDs = row->context.expandedIDs;
    prepared.isRun = true;
    request.rows << prepared;
    if (!ChatRowPreparation::prepare(request).contains(prepared.rowID))
        state.SkipWithError("the run gets no prepared height");
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatRowPreparation::prepare(request));
}
BENCHMARK(openedBashRunPrepared50Calls)->Unit(benchmark::kMillisecond)->UseRealTime();

void scrollFramesOverLongResult(benchmark::State &state)
{
    bench::offscreenApplication();
    const ChatCellEnvironment env = environment();
    ChatItem item = toolCall(QStringLiteral("long"), 10'000);
    ChatRowModel model;
    model.id = item.id;
    model.items = { item };
    ChatRowContext context;
    context.expandedIDs.insert(item.id);
    context.fullResultIDs.insert(item.id);
    ToolRowCell cell;
    cell.configure(ChatListEntry::row(model, context, ChatRowCost {}), QStringLiteral("s"), env);
    const double height = cell.layOut(700);
    QImage canvas(700, 600, QImage::Format_ARGB32_Premultiplied);
    double offset = 0;
    for (auto _ : state) {
        offset = offset + 40 > height - 600 ? 0 : offset + 40;
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setClipRect(QRectF(0, 0, 700, 600));
        painter.translate(0, -offset);
        cell.paint(painter, 0, {});
    }
    state.counters["row_height"] = height;
}
BENCHMARK(scrollFramesOverLongResult)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- realistic Bash runs

// `count` Bash calls of the shared generator, as chat items with their results; a call
// that repeats the one before it (which a run shows as one line) is drawn again.
QList<ChatItem> realisticBashCalls(int count)
{
    bench::RealisticSessions generator;
    QList<ChatItem> calls;
    for (int i = 0; i < count; ++i) {
        ToolCall call = generator.bashRun();
        while (!calls.isEmpty() && ChatRows::lineSummary(calls.last()) == ChatRows::lineSummary([&] {
            ChatItem probe;
            probe.kind = ChatItemKind::tool;
            probe.tool = call;
            return probe;
        }()))
            call = generator.bashRun();
        ChatItem item;
        item.id = QStringLiteral("bash-%1").arg(i);
        item.kind = ChatItemKind::tool;
        item.at = bench::RealisticSessions::kStartAt + i * 1000.0;
        call.useId = QStringLiteral("toolu_") + item.id;
        item.tool = call; // without a summary text, as in the generator's chats
        calls << item;
    }
    return calls;
}

void realisticOpenedBashRun(benchmark::State &state)
{
    bench::offscreenApplication();
    const QList<ChatItem> calls = realisticBashCalls(50);
    ChatRowModel model;
    model.kind = ChatRowModel::Kind::toolRun;
    model.id = QStringLiteral("run-0");
    ChatRowContext context;
    context.expandedIDs.insert(model.id);
    for (const ChatItem &call : calls) {
        model.items << call;
        context.expandedIDs.insert(call.id);
    }
    const ChatListEntry entry = ChatListEntry::row(model, context, ChatRowCost {});
    const ChatCellEnvironment env = environment();
    {
        ToolRunRowCell warm;
        warm.configure(entry, QStringLiteral("s"), env);
        warm.layOut(700);
        if (warm.views().size() != 50) {
            state.SkipWithError("the run does not show its 50 calls");
            return;
        }
    }
    double worst = 0;
    for (auto _ : state) {
        const double cpu = bench::threadCpuMs();
        ToolRunRowCell cell;
        cell.configure(entry, QStringLiteral("s"), env);
        benchmark::DoNotOptimize(cell.layOut(700));
        worst = std::max(worst, bench::threadCpuMs() - cpu);
    }
    state.counters["worst_cpu_ms"] = worst;
    bench::Verdicts::frames("opened run of 50 realistic Bash calls, laid out in a fresh cell (cpu)", state.iterations());
    bench::Verdicts::atMost(state, "opened run of 50 realistic Bash calls, laid out in a fresh cell (cpu)", worst, 8,
        "ms", { "opened run of 50 uniform Bash calls" });
}
BENCHMARK(realisticOpenedBashRun)->Iterations(20)->Unit(benchmark::kMillisecond);

void uniformOpenedBashRunAnchor(benchmark::State &state)
{
    bench::offscreenApplication();
    const ChatListEntry entry = openedRun(bashCall);
    const ChatCellEnvironment env = environment();
    {
        ToolRunRowCell warm;
        warm.configure(entry, QStringLiteral("s"), env);
        warm.layOut(700);
    }
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double cpu = bench::threadCpuMs();
        ToolRunRowCell cell;
        cell.configure(entry, QStringLiteral("s"), env);
        benchmark::DoNotOptimize(cell.layOut(700));
        total += bench::threadCpuMs() - cpu;
        ++runs;
    }
    bench::Verdicts::anchor("opened run of 50 uniform Bash calls", total / std::max(1, runs), "ms");
}
BENCHMARK(uniformOpenedBashRunAnchor)->Iterations(5)->Unit(benchmark::kMillisecond);

void realisticOpenedBashRows(benchmark::State &state)
{
    bench::offscreenApplication();
    const QList<ChatItem> calls = realisticBashCalls(200);
    QList<ChatListEntry> entries;
    for (const ChatItem &call : calls) {
        ChatRowModel model;
        model.id = call.id;
        model.items = { call };
        ChatRowContext context;
        context.expandedIDs.insert(call.id);
        entries << ChatListEntry::row(model, context, ChatRowCost {});
    }
    const ChatCellEnvironment env = environment();
    const QString kind = entries.front().reuseKind();
    if (kind != QStringLiteral("tool.bash.native")) {
        state.SkipWithError("an opened Bash call is not shown as a Bash row");
        return;
    }
    for (const ChatListEntry &entry : std::as_const(entries)) {
        const std::unique_ptr<ChatRowCell> warm = ChatRowCellRegistry::shared().make(kind);
        warm->configure(entry, QStringLiteral("s"), env);
        warm->layOut(700);
    }
    double worst = 0;
    double total = 0;
    int rows = 0;
    for (auto _ : state) {
        for (const ChatListEntry &entry : std::as_const(entries)) {
            const double cpu = bench::threadCpuMs();
            const std::unique_ptr<ChatRowCell> cell = ChatRowCellRegistry::shared().make(kind);
            cell->configure(entry, QStringLiteral("s"), env);
            benchmark::DoNotOptimize(cell->layOut(700));
            const double ms = bench::threadCpuMs() - cpu;
            worst = std::max(worst, ms);
            total += ms;
            ++rows;
        }
    }
    state.counters["worst_cpu_ms"] = worst;
    state.counters["mean_cpu_ms"] = total / std::max(1, rows);
    bench::Verdicts::frames("opened realistic Bash row, laid out in a fresh cell, worst of 200 (cpu)", rows);
    bench::Verdicts::atMost(
        state, "opened realistic Bash row, laid out in a fresh cell, worst of 200 (cpu)", worst, 8, "ms");
}
BENCHMARK(realisticOpenedBashRows)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
