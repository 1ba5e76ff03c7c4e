#pragma once

// The bounds a benchmark checks, each with its figure and the anchors
// measured in the same run, printed after all benchmarks as one verdict line
// per bound:
//
//   VERDICT longest drain, 200 listed: 3.10 ms (bound <= 8 ms) met  [anchor ...]
//
// A bound measured several times (repetitions, several arguments under one
// name) keeps its worst figure.

#include <algorithm>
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

class Verdicts
{
public:
    enum class Want { atMost, atLeast };

    static Verdicts &shared()
    {
        static Verdicts verdicts;
        return verdicts;
    }

    // A figure checked against a bound; `anchors` names anchor figures.
    static void bound(const std::string &name, double figure, Want want, double limit, const std::string &unit,
        const std::vector<std::string> &anchors = {})
    {
        Entry &entry = shared().m_bounds[name];
        const bool worse = !entry.seen || (want == Want::atMost ? figure > entry.figure : figure < entry.figure);
        if (worse)
            entry.figure = figure;
        entry.seen = true;
        entry.want = want;
        entry.limit = limit;
        entry.unit = unit;
        for (const std::string &anchor : anchors) {
            bool known = false;
            for (const std::string &a : entry.anchors)
                known = known || a == anchor;
            if (!known)
                entry.anchors.push_back(anchor);
        }
        if (std::find(shared().m_order.begin(), shared().m_order.end(), name) == shared().m_order.end())
            shared().m_order.push_back(name);
    }
    static void atMost(const std::string &name, double figure, double limit, const std::string &unit,
        const std::vector<std::string> &anchors = {})
    {
        bound(name, figure, Want::atMost, limit, unit, anchors);
    }
    static void atLeast(const std::string &name, double figure, double limit, const std::string &unit,
        const std::vector<std::string> &anchors = {})
    {
        bound(name, figure, Want::atLeast, limit, unit, anchors);
    }

    // An anchor's figure, named as the bounds name it (the last one counts).
    static void anchor(const std::string &name, double figure, const std::string &unit)
    {
        shared().m_anchors[name] = { figure, unit };
    }

    ~Verdicts()
    {
        if (m_order.empty())
            return;
        std::printf("\n");
        for (const std::string &name : m_order) {
            const Entry &e = m_bounds.at(name);
            const bool met = e.want == Want::atMost ? e.figure <= e.limit : e.figure >= e.limit;
            std::printf("VERDICT %s: %.3g %s (bound %s %.3g %s) %s", name.c_str(), e.figure, e.unit.c_str(),
                e.want == Want::atMost ? "<=" : ">=", e.limit, e.unit.c_str(), met ? "met" : "MISSED");
            for (const std::string &a : e.anchors) {
                const auto it = m_anchors.find(a);
                if (it != m_anchors.end())
                    std::printf("  [anchor %s: %.3g %s]", a.c_str(), it->second.figure, it->second.unit.c_str());
                else
                    std::printf("  [anchor %s: not run]", a.c_str());
            }
            std::printf("\n");
        }
        std::fflush(stdout);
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
    struct Anchor
    {
        double figure = 0;
        std::string unit;
    };
    std::map<std::string, Entry> m_bounds;
    std::vector<std::string> m_order;
    std::map<std::string, Anchor> m_anchors;
};

} // namespace halvery::bench
