#pragma once

// Start-up timing (scripts/launch-time.sh; also the steps of opening a model and of writing a
// picture): with TWINCAM_STARTUP_TRACE set in the environment,
// each mark writes "twincam-startup <step> <wall clock in ns>" to standard error, so that a
// launcher can time every step from the moment it started the process. Without it, nothing.
void MarkStartup(const char* step);
