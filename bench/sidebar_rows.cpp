// Session row texts for a sidebar of 2,000 sessions: computed cold (titles
// cleaned, lines, relative times, spoken cache state), then the refresh after
// a wall-clock minute boundary, when every row's time text is computed again.
// The 60 rows a tall sidebar shows must refresh in under 2 ms of CPU. The
// sessions are the shared generator's (titles of two to nine words, twelve
// project folders, mixed states, previews and progress lines); the anchor is
// the same over uniform sessions with marked-up titles.

#include "store/sidebar/SessionRowTextCache.h"
#include "support/RealisticSessions.h"

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

constexpr double kMinute = 60'000;
constexpr double kNow = 1'700'000'040'000.0 - 40'000 + 10'000; // 10 s into a minute

QList<SessionInfo> makeSessions(int count, bool realistic = true)
{
    if (realistic) {
        QList<SessionInfo> sessions = bench::RealisticSessions(61).sessions(count);
        const double shift = kNow - 5'000 - sessions.first().updatedAt;
        for (qsizetype i = 0; i < sessions.size(); ++i) {
            SessionInfo &s = sessions[i];
            s.createdAt += shift;
            s.updatedAt += shift;
            if (s.lastReplyAt)
                *s.lastReplyAt += shift;
            if (s.workingSince)
                *s.workingSince += shift;
            if (i % 4 == 0) {
                s.cacheTouchedAt = kNow - 30'000;
                s.cacheTtlSeconds = 300;
            }
        }
        return sessions;
    }
    const QStringList words { "Fix", "the", "**login**", "flow", "<b>Refactor</b>", "café", "`parser`", "tests" };
    QList<SessionInfo> sessions;
    for (int i = 0; i < count; ++i) {
        SessionInfo s;
        s.id = QStringLiteral("s%1").arg(i);
        s.cwd = QStringLiteral("/home/dev/projects/folder-%1").arg(i % 60);
        s.title = words[i % 8] + u' ' + words[(i / 8) % 8] + QStringLiteral("  ") + QString::number(i);
        s.updatedAt = kNow - i * 37'000.0;
        s.status = i % 5 == 0 ? SessionStatus::working : SessionStatus::idle;
        if (i % 3 == 0)
            s.progress = QStringLiteral("Reading <code>src/main.cpp</code>\nRunning **tests** now\nlast");
        else
            s.preview = QStringLiteral("The parser now handles nested lists and `code` spans.");
        if (i % 4 == 0) {
            s.cacheTouchedAt = kNow - 30'000;
            s.cacheTtlSeconds = 300;
        }
        sessions.append(s);
    }
    return sessions;
}

void rowsCold(benchmark::State &state)
{
    const QList<SessionInfo> sessions = makeSessions(2000);
    for (auto _ : state) {
        SessionRowTextCache cache;
        for (const SessionInfo &s : sessions)
            benchmark::DoNotOptimize(cache.text(s, false, kNow));
    }
    state.SetItemsProcessed(state.iterations() * sessions.size());
    state.counters["us_per_row"] = benchmark::Counter(
        double(state.iterations()) * sessions.size(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(rowsCold)->Unit(benchmark::kMillisecond);

// Rows computed at one minute, asked again at the next: all recomputed.
void rowsAfterMinute(benchmark::State &state)
{
    const bool realistic = state.range(1) != 0;
    const QList<SessionInfo> sessions = makeSessions(int(state.range(0)), realistic);
    SessionRowTextCache cache;
    double now = kNow;
    for (const SessionInfo &s : sessions)
        (void)cache.text(s, false, now);
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        now += kMinute;
        for (const SessionInfo &s : sessions)
            benchmark::DoNotOptimize(cache.text(s, false, now));
    }
    state.SetItemsProcessed(state.iterations() * sessions.size());
    state.counters["us_per_row"] = benchmark::Counter(
        double(state.iterations()) * sessions.size(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (sessions.size() != 60)
        return;
    const std::string anchor = "60 sidebar rows refreshed after a minute, uniform sessions";
    if (realistic)
        bench::Verdicts::atMost(state, "60 sidebar rows refreshed after a minute, realistic",
            loopCpu.msPerIteration(state), 2, "cpu ms", { anchor });
    else
        bench::Verdicts::anchor(anchor, loopCpu.msPerIteration(state), "cpu ms");
}
BENCHMARK(rowsAfterMinute)->Args({ 60, 0 })->Args({ 60, 1 })->Args({ 2000, 1 })->Unit(benchmark::kMicrosecond);

// A redraw inside the same minute: every row a cache hit.
void rowsSameMinute(benchmark::State &state)
{
    const QList<SessionInfo> sessions = makeSessions(60);
    SessionRowTextCache cache;
    for (const SessionInfo &s : sessions)
        (void)cache.text(s, false, kNow);
    for (auto _ : state) {
        for (const SessionInfo &s : sessions)
            benchmark::DoNotOptimize(cache.text(s, false, kNow + 1000));
    }
    state.SetItemsProcessed(state.iterations() * sessions.size());
}
BENCHMARK(rowsSameMinute)->Unit(benchmark::kMicrosecond);

} // namespace
