#!/usr/bin/env bash
# clang-format and clang-tidy over our own sources; any finding fails.
# Usage: scripts/lint.sh BUILD_DIR JOBS  (BUILD_DIR holds compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc)}
folders=(app camera scene lighting dialogs platform model tests bench tools fuzz)

mapfile -t sources < <(git ls-files -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}")
clang-format --dry-run --Werror "${sources[@]}"

# clang-tidy takes the program, the benchmarks and the tools. The tests (40 units under
# GoogleTest's macros) would double the time of the CI run on two cores; run them by hand with
# TIDY_TESTS=1. The fuzz targets are built by clang with fuzzer flags only, so no compile
# command names them.
skip='^(fuzz|tests)/'
[ "${TIDY_TESTS:-0}" = 1 ] && skip='^fuzz/'
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$' | grep -Ev "$skip")
# clang-tidy tells on standard error how many warnings outside our headers it left out.
printf '%s\n' "${units[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet \
    2> >(grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' >&2)
