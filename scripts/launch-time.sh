#!/usr/bin/env bash
# Times the program from its launch to its first frame on screen, step by step, over several
# fresh processes on a private Xvfb. The program marks its steps on standard error when
# TWINCAM_STARTUP_TRACE is set; each step's time is counted from the end of the step before it.
# Usage: scripts/launch-time.sh <build folder> [runs] [sky box folder]
#   Prints the median of each step in ms. The program starts in the sky box folder (default:
#   the source tree's assets/), as `make run` starts it.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
skybox=$(cd "${3:-$here/../assets}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/runtime" "$work/config" && chmod 700 "$work/runtime"
# Settings of its own: every run starts as the designed window.
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CONFIG_HOME="$work/config"
"$here/with-display.sh" bash -c '
    set -euo pipefail
    build=$1 runs=$2 work=$3
    cd "$4"
    for ((run = 1; run <= runs; ++run)); do
        log="$work/run$run.log"
        start=$(date +%s%N)
        TWINCAM_STARTUP_TRACE=1 "$build/twincam" 2>"$log" &
        program=$!
        waited=0
        until grep -q "^twincam-startup first-frame " "$log"; do
            sleep 0.01
            waited=$((waited + 1))
            if ((waited > 3000)); then
                echo "launch-time: no first frame in run $run" >&2
                kill "$program"
                exit 1
            fi
        done
        kill "$program"
        wait "$program" 2>/dev/null || true
        echo "launch $start" >"$work/run$run.steps"
        grep "^twincam-startup " "$log" | cut -d" " -f2- >>"$work/run$run.steps"
        sleep 0.5
    done' launch "$build" "$runs" "$work" "$skybox"
# One line per step: its share of every run, then the median.
awk '
    FNR == 1 { previous = $2; first = $2; next }
    {
        if (!($1 in seen)) { seen[$1] = 1; order[++steps] = $1 }
        share[$1] = share[$1] " " ($2 - previous) / 1e6
        previous = $2
        if ($1 == "first-frame") total = total " " ($2 - first) / 1e6
    }
    function median(list,    values, n, i, j, t) {
        n = split(list, values, " ")
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j)
            if (values[j] + 0 < values[i] + 0) { t = values[i]; values[i] = values[j]; values[j] = t }
        return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
    }
    END {
        for (i = 1; i <= steps; ++i)
            printf "%-16s %8.1f ms   (runs:%s)\n", order[i], median(share[order[i]]), share[order[i]]
        printf "%-16s %8.1f ms   (runs:%s)\n", "launch-to-frame", median(total), total
    }' "$work"/run*.steps
