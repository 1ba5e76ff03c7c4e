/*
 * Hands the command line to runBenchmarks, whose return value becomes the exit status.
 */
#include "support/BenchMain.h"

int main(int argc, char **argv)
{
    return halvery::bench::runBenchmarks(argc, argv);
}
