#!/usr/bin/env bash
# The real program on a display: the first start writes the default user
# data file beside the executable, shows the ticker and ends with status 0
# when its window is closed; a second start leaves the file alone. A session
# logout (SIGTERM) and Ctrl+C in a terminal (SIGINT) close it the same way.
# Usage: first_start.sh <tidewick binary> <close_window binary>
set -euo pipefail
# A display of its own: the program registers global hotkeys, which would
# take the keys that tests beside it press on a shared one.
source "$(dirname "$0")/lib.sh"
own_display "$@"
binary=$1
closer=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$binary" "$work/tidewick"

# $1: how it is closed: "window" (the window manager's close), or a signal.
start_and_close() {
    "$work/tidewick" >"$work/out.txt" 2>"$work/err.txt" &
    local pid=$! window
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
    [ -n "$window" ] || { echo "no window appeared"; kill "$pid"; return 1; }
    if [ "$1" = window ]; then "$closer" "$window"; else kill -s "$1" "$pid"; fi
    local status=0
    timeout 20 tail --pid="$pid" -f /dev/null || { echo "did not end"; kill "$pid"; return 1; }
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/err.txt"; return 1; }
    grep -qx "Close Event" "$work/out.txt" && grep -qx "Close End" "$work/out.txt" ||
        { echo "close lines missing:"; cat "$work/out.txt"; return 1; }
}

file="$work/temp/user_data.ini"
[ ! -e "$work/temp" ]
start_and_close window
[ -f "$file" ] || { echo "no $file"; exit 1; }
cmp "$file" "$(dirname "$0")/../data/first_start.ini" || { echo "not the first-start text"; exit 1; }

printf '\r\n# kept\r\n' >>"$file"
before=$(sha256sum "$file")
start_and_close window
[ "$(sha256sum "$file")" = "$before" ] || { echo "second start changed the file"; exit 1; }
start_and_close TERM || { echo "after SIGTERM"; exit 1; }
start_and_close INT || { echo "after SIGINT"; exit 1; }
echo "first start ok"
