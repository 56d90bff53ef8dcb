#pragma once

// Start-up timing for scripts/launch-time.sh: with TWINCAM_STARTUP_TRACE set in the environment,
// each mark writes "twincam-startup <step> <wall clock in ns>" to standard error, so that a
// launcher can time every step from the moment it started the process. Without it, nothing.
void MarkStartup(const char* step);
