#pragma once

// The main of a benchmark program that times its own code beside another's: every case runs
// ten repetitions, the cases taking turns repetition by repetition in a random order, so that a
// change in the machine's load falls on both sides alike, and the aggregates are reported.
// Arguments given on the command line come after these and win.

#include <benchmark/benchmark.h>

#include <vector>

namespace benchsupport {

inline int RunTakingTurns(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, { repetitions, interleaving, aggregates });
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
