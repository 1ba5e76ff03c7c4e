#pragma once

// The bounds a benchmark checks, each with its figure and the anchors
// measured in the same run, printed after all benchmarks as one verdict line
// per bound:
//
//   VERDICT longest drain, 200 listed: 3.10 ms (bound <= 8 ms) met  [anchor ...]
//
// A bound measured several times (repetitions, several arguments under one
// name) keeps its worst figure. Every benchmark runs from BenchMain.cpp,
// which ends non-zero when a bound is missed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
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
        } else if (want == Want::atMost ? figure > pending.figure : figure < pending.figure) {
            pending.figure = figure;
        }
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
    };
    struct Anchor
    {
        double figure = 0;
        std::string unit;
    };
    std::map<std::string, Entry> m_bounds;
    std::map<std::string, Pending> m_pending;
    std::vector<std::string> m_order;
    std::map<std::string, Anchor> m_anchors;
};

} // namespace halvery::bench
