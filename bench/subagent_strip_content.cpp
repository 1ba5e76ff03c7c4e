// The subagent strip's content for a session of 10,000 chat items holding 300
// subagent runs (nested up to three deep), 40 background scripts and 5
// workflows, most of them finished in earlier turns: `rows` and then
// `navigableIDs` over it (µs). The strip builds this again on every chat
// change while a session streams; bound 2 ms. The anchor: one plain walk over
// the same items reading each run's state.

#include "store/subagents/SubagentRunText.h"
#include "store/subagents/SubagentStripRows.h"

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace halvery;

namespace {

// Item times rise from here by 1,000 per index, so the chat is in time order and every run's or
// workflow's end is an offset from its own item's time.
constexpr double kStart = 1'700'000'000'000.0;
// In µs, the unit of the mean it is compared with, so no conversion is needed: 2,000 is the 2 ms
// bound.
constexpr double kBoundUs = 2000;

// Builds the chat from the index alone, with nothing random, so both benchmarks measure the same
// items. Each stretch of 33 indexes is one turn, and the slot in it picks the item's kind. Once a
// kind reaches its cap, its slot falls through to the plain rows: slot 5 yields the 300th run at
// item 9,872 and ordinary rows from item 9,905 on.
SubagentStripRows::Input session()
{
    SubagentStripRows::Input input;
    input.sessionIsWorking = true;
    input.sessionFolder = QStringLiteral("/home/dev/project");
    QStringList recentRuns;
    int runs = 0, scripts = 0, workflows = 0;
    for (int i = 0; i < 10'000; ++i) {
        ChatItem item;
        item.id = QStringLiteral("item-%1").arg(i);
        item.at = kStart + i * 1'000.0;
        const int slot = i % 33;
        if (slot == 0) {
            item.kind = ChatItemKind::person;
            item.text = QStringLiteral("Next step %1").arg(i);
            // Without this, the row on slot 3, which comes before its own turn's run, would be
            // parented to a run of the turn before.
            recentRuns.clear();
        } else if (slot == 5 && runs < 300) {
            // Subagent runs: every third nests under the previous run of its turn.
            item.kind = ChatItemKind::tool;
            const QString use = QStringLiteral("toolu_run_%1").arg(runs);
            ToolCall call;
            call.useId = use;
            call.name = QStringLiteral("Agent");
            call.input = QStringLiteral(R"({"prompt":"Look at part %1"})").arg(runs);
            item.tool = call;
            SubagentRun run;
            run.agentType = runs % 2 ? QStringLiteral("Explore") : QStringLiteral("general-purpose");
            run.description = QStringLiteral("Look at part %1").arg(runs);
            run.model = QStringLiteral("claude-sonnet-4-5-20250929");
            run.startedAt = item.at;
            // Runs sit 33 items apart, so run 288 (item 9,509) is the first late one, and runs 288
            // to 299 are the 12 still running.
            const bool late = i > 9'500;
            run.state = late ? SubagentState::running : SubagentState::done;
            if (!late)
                run.endedAt = item.at + 20'000;
            run.toolCount = 12;
            run.contextTokens = 30'000;
            run.totalUsd = 0.12;
            if (runs % 3 != 0 && !recentRuns.isEmpty())
                item.parentToolUseId = recentRuns.last();
            recentRuns << use;
            item.subagent = run;
            ++runs;
        } else if (slot == 9 && scripts < 40 && i % 7 == 0) {
            // Slot 9 and a multiple of 7 meet every 231 items: 42, 273, 504 and so on, reaching
            // the cap of 40 at item 9,051.
            item.kind = ChatItemKind::tool;
            item.text = QStringLiteral("npm test %1").arg(scripts);
            ToolCall call;
            call.useId = QStringLiteral("toolu_script_%1").arg(scripts);
            call.name = QStringLiteral("Bash");
            call.input = QStringLiteral(R"({"command":"npm test -- part%1","run_in_background":true})").arg(scripts);
            item.tool = call;
            ScriptRun script;
            script.taskId = QStringLiteral("task-script-%1").arg(scripts);
            script.state = scripts % 4 ? SubagentState::done : SubagentState::running;
            item.script = script;
            // Scripts 0, 4, 8 up to 36 are running, so the background list gets 10 tasks, each
            // tied to its chat item by the task id and the call's use id.
            if (script.state == SubagentState::running) {
                BackgroundTask task;
                task.taskId = script.taskId;
                task.kind = BackgroundTaskKind::script;
                task.toolUseId = call.useId;
                task.startedAt = item.at;
                input.background << task;
            }
            ++scripts;
        } else if (slot == 20 && workflows < 5 && i % 2000 < 33) {
            // The first 33 indexes of each 2,000 hold slot 20 exactly once, which spreads the five
            // workflows over the chat: items 20, 2,000, 4,013, 6,026 and 8,006.
            item.kind = ChatItemKind::tool;
            WorkflowRun run;
            run.taskId = QStringLiteral("task-wf-%1").arg(workflows);
            run.name = QStringLiteral("review");
            run.state = workflows == 4 ? WorkflowRunState::running : WorkflowRunState::done;
            run.startedAt = item.at;
            if (workflows != 4)
                run.endedAt = item.at + 60'000;
            for (int p = 0; p < 3; ++p)
                run.phases << WorkflowPhase { p, QStringLiteral("phase %1").arg(p), WorkflowPhaseState::done };
            for (int a = 0; a < 12; ++a) {
                WorkflowAgent agent;
                agent.index = a;
                agent.label = QStringLiteral("agent %1").arg(a);
                // Deals the 12 agents out in turn, four to a phase: agents 0, 3, 6 and 9 go to
                // phase 0.
                agent.phaseIndex = a % 3;
                agent.state = WorkflowAgentState::done;
                agent.agentId = QStringLiteral("a%1").arg(a);
                agent.hasTranscript = true;
                run.agents << agent;
            }
            item.workflow = run;
            ++workflows;
        } else {
            item.kind = slot % 2 ? ChatItemKind::claude : ChatItemKind::tool;
            item.text = QStringLiteral("Reply %1 with some text about the parser").arg(i);
            // Slot 6 goes under the run just added on slot 5; slot 3 precedes it and stays at the
            // top level.
            if (!recentRuns.isEmpty() && slot % 3 == 0)
                item.parentToolUseId = recentRuns.last();
        }
        input.chat << item;
    }
    return input;
}

void stripContent(benchmark::State &state)
{
    const SubagentStripRows::Input input = session();
    qsizetype ids = 0;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        const SubagentStripContent content = SubagentStripRows::rows(input);
        // The callbacks choose what counts as open: current phases, running workflows, and agents
        // by the content's own default. The last one refers to this iteration's content, so it
        // must not outlive it.
        const QStringList navigable = content.navigableIDs(
            true, [](const WorkflowGroup &, const WorkflowPhaseRow &phase) { return phase.isCurrent; },
            [](const WorkflowGroup &group) { return group.state == WorkflowRunState::running; },
            [&content](const QString &id) { return content.agentOpensByDefault(id); });
        ids = navigable.size();
        benchmark::DoNotOptimize(navigable);
    }
    // Read before the content is built once more for the row counter, so that build stays out of
    // the mean.
    const double meanUs = loopCpu.usPerIteration(state);
    const SubagentStripContent content = SubagentStripRows::rows(input);
    state.counters["rows"] = double(content.shown().size() + content.earlier().size());
    state.counters["ids"] = double(ids);
    // Inverting the rate gives µs per iteration: 1,000 iterations in 0.5 s are 0.001 / 0.5 =
    // 0.002, inverted 500.
    state.counters["us"] = benchmark::Counter(
        double(state.iterations()) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bench::Verdicts::atMost(state, "subagent strip content of 300 runs among 10,000 items", meanUs, kBoundUs, "cpu us",
        { "a plain walk over the same items" });
}
BENCHMARK(stripContent)->Unit(benchmark::kMicrosecond);

// The anchor: one walk over the same items, reading each run's state.
void plainWalk(benchmark::State &state)
{
    const SubagentStripRows::Input input = session();
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        int active = 0;
        // The presence test must come first: most items hold no run, and only the 300 that do may
        // have their state read.
        for (const ChatItem &item : input.chat)
            active += item.subagent && isActive(item.subagent->state);
        benchmark::DoNotOptimize(active);
    }
    // The verdict in stripContent names its anchor by this same text, so change both together.
    bench::Verdicts::anchor("a plain walk over the same items", loopCpu.usPerIteration(state), "cpu us");
}
BENCHMARK(plainWalk)->Unit(benchmark::kMicrosecond);

} // namespace
