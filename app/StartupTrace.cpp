#include "app/StartupTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

void MarkStartup(const char* step) {
    static const bool tracing = [] {
        const char* value = std::getenv("TWINCAM_STARTUP_TRACE");
        return value != nullptr && *value != '\0';
    }();
    if (!tracing) {
        return;
    }
    // The wall clock: the launcher's `date +%s%N` counts on the same one.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "twincam-startup %s %lld\n", step,
                 static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stderr);
}
