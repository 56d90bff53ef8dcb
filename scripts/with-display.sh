#!/usr/bin/env bash
# Runs a command on an X display of its own (a private Xvfb), so that test processes running
# side by side never see, cover or click each other's windows.
set -uo pipefail
dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
mkfifo "$dir/display"
# The server picks a free display itself and names it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" \
    >/dev/null 2>&1 &
server=$!
if ! read -r number <"$dir/display"; then
    echo "with-display: Xvfb did not start" >&2
    exit 1
fi
# TWINCAM_TEST_PRELOAD goes to the command alone, not to this script or the server.
if [ -n "${TWINCAM_TEST_PRELOAD:-}" ]; then
    DISPLAY=":$number" LD_PRELOAD="$TWINCAM_TEST_PRELOAD" "$@"
else
    DISPLAY=":$number" "$@"
fi
