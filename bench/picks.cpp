// Picks: an option toggled among 500 options (50 blocks of 10) on a laid-out
// board. The pick changes the session's draft; only the block that holds the
// option hears of it and lays out again at its width (its flowed text kept,
// only measured anew); the other 49 blocks do nothing (bound 1 ms a toggle).

#include "store/board/Picks.h"
#include "BenchApplication.h"
#include "store/board/BoardListEntry.h"
#include "store/session/SessionState.h"
#include "ui/board/blocks/BoardBlockElement.h"
#include "ui/board/list/BoardCellEnvironment.h"

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace halvery;

namespace {

BoardBlock optionsBlock(int index)
{
    QList<ListRun> runs;
    qint64 line = index * 40;
    runs << ListRun { ListRun::Text {
        QStringLiteral("**Question %1.** Which of these should the next run keep?").arg(index), line, false } };
    line += 2;
    QList<ListItem> options;
    for (int i = 0; i < 10; ++i) {
        ListItem item;
        item.line = line;
        item.marker = QStringLiteral("%1.").arg(i + 1);
        item.isOrdered = true;
        item.isCheck = i % 3 == 0;
        item.answer = QStringLiteral("%1.%2").arg(index).arg(i);
        item.text = QStringLiteral("Keep `suite-%1` on the *nightly* job and report its flaky cases").arg(i);
        options << item;
        line += 2;
    }
    runs << ListRun { ListRun::List { options, true } };
    BoardBlock block;
    block.line = index * 40;
    block.segments << SegmentView { SegmentView::Markdown { block.line, runs } };
    return block;
}

void BM_TogglePickAmong500Options(benchmark::State &state)
{
    bench::offscreenApplication();
    SessionState session;
    BoardCellEnvironment environment;
    environment.state = &session;
    environment.sessionID = QStringLiteral("s");
    environment.draw.id = QStringLiteral("s");
    int changed = 0;
    std::vector<std::unique_ptr<BoardBlockElement>> elements;
    std::vector<bool> dirty(50, false);
    for (int b = 0; b < 50; ++b) {
        elements.push_back(std::make_unique<BoardBlockElement>(
            BoardListBlock { QStringLiteral("block-%1").arg(b), b, false, optionsBlock(b), {} }, environment,
            [&dirty, &changed, b] {
                dirty[b] = true;
                ++changed;
            }));
        (void)elements.back()->layOut(640);
    }
    // Warm: every block has been laid out once with its option picked and not.
    const QString answer = QStringLiteral("17.4");
    for (int i = 0; i < 2; ++i) {
        session.setDraftPicks(togglePick(session.draftPicks(), answer));
        (void)elements[17]->layOut(640);
    }
    changed = 0;
    std::int64_t toggles = 0;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        session.setDraftPicks(togglePick(session.draftPicks(), answer));
        for (int b = 0; b < 50; ++b) {
            if (dirty[b]) {
                dirty[b] = false;
                benchmark::DoNotOptimize(elements[b]->layOut(640));
            }
        }
        ++toggles;
    }
    state.counters["blocks_laid_out_per_toggle"] = toggles ? double(changed) / double(toggles) : 0;
    bench::Verdicts::atMost(state, "pick toggled among 500 options", loopCpu.msPerIteration(state), 1, "cpu ms");
}
BENCHMARK(BM_TogglePickAmong500Options)->Unit(benchmark::kMillisecond);

} // namespace
