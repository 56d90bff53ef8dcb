#include <benchmark/benchmark.h>
#include <malloc.h>

#include <assimp/Importer.hpp>

#include <cstring>

#include "bench/BenchSupport.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
    // The import library's raw import alone in a process, for its peak memory.
    if (argc == 3 && std::strcmp(argv[1], "--raw-import") == 0) {
        Assimp::Importer importer;
        return importer.ReadFile(argv[2], 0) != nullptr ? 0 : 1;
    }
    // As the program does: the renderer's large blocks stay in the heap.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    TApplication::PrepareEnvironment();
    TApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ReleaseShownForm();
    ::benchmark::Shutdown();
    return 0;
}
