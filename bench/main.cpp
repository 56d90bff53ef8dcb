#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
    TApplication::PrepareEnvironment();
    TApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ReleaseShownForm();
    ::benchmark::Shutdown();
    return 0;
}
