#pragma once

namespace halvery::bench {

// Runs the benchmarks named on the command line and prints the verdicts;
// returns 1 when a bound is missed. A benchmark with a main of its own (one
// that makes an application first) ends with it.
int runBenchmarks(int argc, char **argv);

} // namespace halvery::bench
