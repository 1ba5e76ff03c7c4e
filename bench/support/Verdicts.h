#pragma once

// The bounds a benchmark checks, each with its figure and the anchors
// measured in the same run, printed after all benchmarks as one verdict line
// per bound:
//
//   VERDICT longest drain, 200 listed: 3.10 ms (bound <= 8 ms) met  [over 60 iterations in 3 runs:
//   median 3.02, 2.95-3.10 ms]  [anchor ...]
//
// A bound measured several times (repetitions, several arguments under one
// name) keeps its worst figure; its line says over how many iterations (and,
// for a worst case, frames) and runs it was taken, with the runs' median and
// spread. Every benchmark runs from BenchMain.cpp,
// which ends non-zero when a bound is missed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace halvery::bench {

// Milliseconds of CPU this thread has run. On a shared, loaded machine the
// wall time of a step also counts its waits for a core; the thread's own CPU
// time is what the step costs (the benchmarks print both where they can).
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Milliseconds this thread has waited for a core since it started (the
// scheduler's run-queue delay; 0 where the kernel does not keep it). A step's
// wall time less its growth is the time the step itself held the thread.
inline double threadCoreWaitMs()
{
    std::FILE *file = std::fopen("/proc/thread-self/schedstat", "r");
    if (!file)
        return 0;
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    const int read = std::fscanf(file, "%llu %llu", &running, &waiting);
    std::fclose(file);
    return read == 2 ? double(waiting) / 1e6 : 0;
}

// The thread's CPU time per iteration of the loop it is made before.
class LoopCpu
{
public:
    LoopCpu()
        : m_start(threadCpuMs())
    {
    }
    [[nodiscard]] double msPerIteration(const benchmark::State &state) const
    {
        return (threadCpuMs() - m_start) / double(std::max<int64_t>(1, int64_t(state.iterations())));
    }
    [[nodiscard]] double usPerIteration(const benchmark::State &state) const { return msPerIteration(state) * 1e3; }

private:
    double m_start;
};

class Verdicts
{
public:
    enum class Want { atMost, atLeast };

    static Verdicts &shared()
    {
        static Verdicts verdicts;
        return verdicts;
    }

    // A figure checked against a bound; `anchors` names anchor figures. Only
    // the figures of the runs Google Benchmark reports count: its short
    // calibration runs before them (fewer iterations, caches still cold) are
    // dropped when the next run of the same benchmark starts with another
    // iteration count, and what a reported run measured is kept when the
    // reporter is handed that run (see `commit`).
    static void bound(const benchmark::State &state, const std::string &name, double figure, Want want, double limit,
        const std::string &unit, const std::vector<std::string> &anchors = {})
    {
        Verdicts &self = shared();
        Pending &pending = self.m_pending[name];
        const auto run = int64_t(state.max_iterations);
        if (!pending.seen || pending.run != run) {
            pending.figure = figure;
            pending.figures.clear();
            pending.iterations = 0;
            pending.frames = 0;
        } else if (want == Want::atMost ? figure > pending.figure : figure < pending.figure) {
            pending.figure = figure;
        }
        pending.figures.push_back(figure);
        pending.iterations += int64_t(state.iterations());
        pending.frames += std::exchange(self.m_frames[name], 0);
        pending.seen = true;
        pending.run = run;
        Entry &entry = self.m_bounds[name];
        entry.want = want;
        entry.limit = limit;
        entry.unit = unit;
        for (const std::string &anchor : anchors) {
            if (std::find(entry.anchors.begin(), entry.anchors.end(), anchor) == entry.anchors.end())
                entry.anchors.push_back(anchor);
        }
        if (std::find(self.m_order.begin(), self.m_order.end(), name) == self.m_order.end())
            self.m_order.push_back(name);
    }
    static void atMost(const benchmark::State &state, const std::string &name, double figure, double limit,
        const std::string &unit, const std::vector<std::string> &anchors = {})
    {
        bound(state, name, figure, Want::atMost, limit, unit, anchors);
    }
    static void atLeast(const benchmark::State &state, const std::string &name, double figure, double limit,
        const std::string &unit, const std::vector<std::string> &anchors = {})
    {
        bound(state, name, figure, Want::atLeast, limit, unit, anchors);
    }

    // The frames (steps, rows) a bound's figure was taken over in the run about to be
    // bound, where they are not its iterations (a worst case's, a mean's): called before
    // bound() in the same run.
    static void frames(const std::string &name, int64_t count) { shared().m_frames[name] += count; }

    // An anchor's figure, named as the bounds name it (the last one counts,
    // which is the reported run's).
    static void anchor(const std::string &name, double figure, const std::string &unit)
    {
        shared().m_anchors[name] = { figure, unit };
    }

    // The runs just reported were measured: their figures join the verdicts,
    // each bound keeping its worst (repetitions, several arguments under one
    // name).
    static void commit()
    {
        Verdicts &self = shared();
        for (auto &[name, pending] : self.m_pending) {
            if (!pending.seen)
                continue;
            Entry &entry = self.m_bounds[name];
            const bool worse = !entry.seen
                || (entry.want == Want::atMost ? pending.figure > entry.figure : pending.figure < entry.figure);
            if (worse)
                entry.figure = pending.figure;
            entry.seen = true;
            entry.figures.insert(entry.figures.end(), pending.figures.begin(), pending.figures.end());
            entry.iterations += pending.iterations;
            entry.frames += pending.frames;
        }
        self.m_pending.clear();
    }

    // Prints one line per bound and returns the names of those missed.
    static std::vector<std::string> report()
    {
        commit();
        Verdicts &self = shared();
        std::vector<std::string> missed;
        if (self.m_order.empty())
            return missed;
        std::printf("\n");
        for (const std::string &name : self.m_order) {
            const Entry &e = self.m_bounds.at(name);
            if (!e.seen) {
                std::printf("VERDICT %s: not measured (bound %s %.3g %s) MISSED\n", name.c_str(),
                    e.want == Want::atMost ? "<=" : ">=", e.limit, e.unit.c_str());
                missed.push_back(name);
                continue;
            }
            const bool met = e.want == Want::atMost ? e.figure <= e.limit : e.figure >= e.limit;
            if (!met)
                missed.push_back(name);
            std::printf("VERDICT %s: %.3g %s (bound %s %.3g %s) %s", name.c_str(), e.figure, e.unit.c_str(),
                e.want == Want::atMost ? "<=" : ">=", e.limit, e.unit.c_str(), met ? "met" : "MISSED");
            std::printf("  [%s]", spread(e).c_str());
            for (const std::string &a : e.anchors) {
                const auto it = self.m_anchors.find(a);
                if (it != self.m_anchors.end())
                    std::printf("  [anchor %s: %.3g %s]", a.c_str(), it->second.figure, it->second.unit.c_str());
                else
                    std::printf("  [anchor %s: not run]", a.c_str());
            }
            std::printf("\n");
        }
        std::fflush(stdout);
        return missed;
    }

private:
    struct Entry
    {
        bool seen = false;
        double figure = 0;
        std::vector<double> figures; // of every run measured (repetitions, arguments)
        int64_t iterations = 0;
        int64_t frames = 0;
        Want want = Want::atMost;
        double limit = 0;
        std::string unit;
        std::vector<std::string> anchors;
    };
    struct Pending
    {
        bool seen = false;
        int64_t run = 0;
        double figure = 0;
        std::vector<double> figures;
        int64_t iterations = 0;
        int64_t frames = 0;
    };

    // What a verdict rests on: the iterations (and frames) behind it, and over several
    // runs the figures' median and spread.
    static std::string spread(const Entry &e)
    {
        char text[256];
        std::vector<double> sorted = e.figures;
        std::sort(sorted.begin(), sorted.end());
        const auto runs = sorted.size();
        int at = std::snprintf(text, sizeof text, "over %lld iteration%s", static_cast<long long>(e.iterations),
            e.iterations == 1 ? "" : "s");
        if (e.frames > 0)
            at += std::snprintf(text + at, sizeof text - size_t(at), ", %lld frames",
                static_cast<long long>(e.frames));
        if (runs > 1) {
            const double median
                = runs % 2 == 1 ? sorted[runs / 2] : (sorted[runs / 2 - 1] + sorted[runs / 2]) / 2;
            std::snprintf(text + at, sizeof text - size_t(at), " in %zu runs: median %.3g, %.3g-%.3g %s", runs,
                median, sorted.front(), sorted.back(), e.unit.c_str());
        } else {
            std::snprintf(text + at, sizeof text - size_t(at), " in one run");
        }
        return text;
    }
    struct Anchor
    {
        double figure = 0;
        std::string unit;
    };
    std::map<std::string, Entry> m_bounds;
    std::map<std::string, Pending> m_pending;
    std::vector<std::string> m_order;
    std::map<std::string, Anchor> m_anchors;
    std::map<std::string, int64_t> m_frames;
};

} // namespace halvery::bench
