#!/usr/bin/env bash
# Runs the test suite (or the tests matching a CTest regex) several times in a row and counts,
# for every test that failed, in how many of the rounds it did. Exits 1 when any failed.
# Usage: scripts/test-repeat.sh <build folder> <rounds> <parallel jobs> [regex] [stop]
#   stop: 1 ends after the first round with a failure.
set -uo pipefail
build=$1
rounds=$2
jobs=$3
regex=${4:-}
stop=${5:-0}
cd "$build" || exit 2
mkdir -p runtime && chmod 700 runtime
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR=$PWD/runtime
declare -A failures
failed_rounds=0
ran=0
for ((round = 1; round <= rounds; ++round)); do
    log=$(mktemp)
    ctest -j "$jobs" --output-on-failure ${regex:+-R "$regex"} </dev/null >"$log" 2>&1
    status=$?
    ran=$((ran + 1))
    tests=$(grep -oE '[0-9]+ tests failed out of [0-9]+|100% tests passed, 0 tests failed out of [0-9]+' "$log" | grep -oE '[0-9]+$')
    if ((status != 0)); then
        failed_rounds=$((failed_rounds + 1))
        # ctest's summary names each failed test as "  <number> - <name> (<why>)".
        while read -r name; do
            failures[$name]=$((${failures[$name]:-0} + 1))
        done < <(sed -n '/The following tests FAILED:/,$p' "$log" | sed -nE 's/^\s*[0-9]+ - (\S+) .*/\1/p')
        cp "$log" "round$round-failed.log"
        echo "round $round/$rounds: FAILED (${tests:-?} tests; log in $build/round$round-failed.log)"
    else
        echo "round $round/$rounds: passed (${tests:-?} tests)"
    fi
    rm -f "$log"
    if ((status != 0 && stop == 1)); then
        break
    fi
done
echo "rounds run: $ran, rounds with a failure: $failed_rounds"
for name in "${!failures[@]}"; do
    echo "  ${failures[$name]} x $name"
done
((failed_rounds == 0))
