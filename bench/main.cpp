#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>

#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "platform/Application.h"

namespace {

// `--peak-of PROGRAM ARGS...`: runs the program, its output thrown away, and prints its peak
// memory in KiB. A process started from a large one is charged that one's peak as its own (the
// kernel keeps it across exec): started from this small process instead, it is not.
int PrintPeakOf(char** command) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(command[0], command);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return 1;
    }
    std::printf("%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--peak-of") == 0) {
        return PrintPeakOf(argv + 2);
    }
    // The import library's raw import alone in a process, for its peak memory.
    if (argc == 3 && std::strcmp(argv[1], "--raw-import") == 0) {
        Assimp::Importer importer;
        return importer.ReadFile(argv[2], 0) != nullptr ? 0 : 1;
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--write-bumpy-sphere") == 0) {
        return WriteBumpySphereStl(argv[2], argv[3], argc == 5 ? argv[4] : "grid");
    }
    if (argc == 4 && std::strcmp(argv[1], "--write-cloud") == 0) {
        return WriteTerrainCloud(argv[2], argv[3]);
    }
    // Settings of its own, none of the user's read or written.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // As the program does: the renderer's large blocks stay in the heap.
    TApplication::KeepLargeBlocksInTheHeap();
    TApplication::PrepareEnvironment();
    TApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    // Started with another program's options (as an importer, say) it would run every benchmark.
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ::benchmark::RunSpecifiedBenchmarks();
    ReleaseShownForm();
    ::benchmark::Shutdown();
    return 0;
}
