#!/usr/bin/env bash
# Takes the README's picture: starts the built program from an empty folder on a private Xvfb
# (no window manager, so the window sits at the top left), and saves its client area.
# Usage: scripts/screenshot.sh <build folder> <output.png>
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$(dirname "$out")"
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
cd "$empty"
mkdir -m 700 runtime config
# Settings of its own: the picture shows the designed window, whatever the user chose.
XDG_CONFIG_HOME="$empty/config" XDG_RUNTIME_DIR="$empty/runtime" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 "$here/with-display.sh" bash -c '
    "$1/twincam" &
    program=$!
    "$1/grab_screen" "$2" 0 0 662 636 4000
    status=$?
    kill "$program"
    wait "$program" 2>/dev/null
    exit $status' grab "$build" "$out"
echo "wrote $out"
