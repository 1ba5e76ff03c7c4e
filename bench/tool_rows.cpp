// Tool rows of the chat, with warm diff and text caches:
// - edit diffs: a 200-row diff (100 edited lines, paired word by word, syntax coloured)
//   built and laid out at 700 pt as a cell does when it shows the row (ms; bound 4), and
//   its first paint into a 600-pt viewport, which shapes the lines shown (ms).

#include "ui/markdown/MarkdownColors.h"
#include "ui/theme/AppTypography.h"
#include "ui/tools/EditDiffView.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

QApplication &application()
{
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_tool_rows";
        static char *argv[] = { name, nullptr };
        return new QApplication(argc, argv);
    }();
    return *app;
}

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
    application();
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
    application();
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

} // namespace
