// The benchmarks' main: Google Benchmark's, with the engine's log quiet (a layout load alone
// logs a few lines, which would bury the results).
#include <benchmark/benchmark.h>

#include "engine/Log.h"

int main(int argc, char** argv) {
    engine::setLogToStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
