// The new-session folder column: 10 recent folders and 5,000 browsed
// folders laid out at a new width (ms; bound 8), then one arrow step, which
// rebuilds the rows with a new focused row at the same width (ms; bound 1).

#include "BenchApplication.h"
#include "ui/newsession/FolderColumnLayout.h"

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

QList<FolderColumnRow> makeRows(qsizetype focused)
{
    QList<FolderColumnRow> rows;
    const auto folder = [&](const QString &path, NewSessionStop stop, bool showsPath) {
        FolderColumnRow row;
        row.kind = FolderColumnRow::Kind::folder;
        row.folder = FolderEntry { path, path.section(u'/', -1), rows.size() % 7 == 0 };
        row.stop = std::move(stop);
        row.showsPath = showsPath;
        row.showsChevron = !showsPath;
        row.isFocused = rows.size() == focused;
        rows.append(row);
    };
    FolderColumnRow header;
    header.kind = FolderColumnRow::Kind::header;
    header.title = QStringLiteral("Recent");
    rows.append(header);
    for (int i = 0; i < 10; ++i) {
        const QString path = QStringLiteral("/Users/dev/code/project-%1").arg(i);
        folder(path, NewSessionStop::recent(path), true);
    }
    header.title = QStringLiteral("Browse");
    rows.append(header);
    FolderColumnRow bar;
    bar.kind = FolderColumnRow::Kind::pathBar;
    bar.crumbs = { MarkedText(u"~"), MarkedText::name(QStringLiteral("code")) };
    rows.append(bar);
    for (int i = 0; i < 5000; ++i) {
        const QString path = QStringLiteral("/Users/dev/code/folder-%1").arg(i);
        folder(path, NewSessionStop::browse(path), false);
    }
    return rows;
}

void layoutAtNewWidth(benchmark::State &state)
{
    bench::offscreenApplication();
    const QList<FolderColumnRow> rows = makeRows(20);
    int width = 300;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        FolderColumnLayout layout;
        layout.setRows(rows);
        layout.setWidth(++width);
        benchmark::DoNotOptimize(layout.totalHeight());
    }
    bench::Verdicts::atMost(
        state, "folder column of 5,010 rows laid out at a new width", loopCpu.msPerIteration(state), 8, "cpu ms");
}
BENCHMARK(layoutAtNewWidth)->Unit(benchmark::kMillisecond);

void arrowStep(benchmark::State &state)
{
    bench::offscreenApplication();
    const QList<FolderColumnRow> before = makeRows(20);
    const QList<FolderColumnRow> after = makeRows(21);
    FolderColumnLayout layout;
    layout.setWidth(340);
    layout.setRows(before);
    bool flip = false;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        // The rows are rebuilt by the sheet at each key; time the layout.
        layout.setRows((flip = !flip) ? after : before);
        benchmark::DoNotOptimize(layout.indexOf(NewSessionStop::browse(QStringLiteral("/Users/dev/code/folder-9"))));
    }
    bench::Verdicts::atMost(state, "folder column arrow step", loopCpu.msPerIteration(state), 1, "cpu ms");
}
BENCHMARK(arrowStep)->Unit(benchmark::kMillisecond);

} // namespace
