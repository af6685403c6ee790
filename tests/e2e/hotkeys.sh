#!/usr/bin/env bash
# The real program's global hotkeys on a fresh user data file, on a desktop
# with a window manager: Ctrl+Up opens the settings and Ctrl+Up again closes
# them, Ctrl+Right (the boss key) minimizes the ticker and Ctrl+Down shows it
# again.
# Usage: hotkeys.sh <tidewick binary> <close_window binary>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
own_display "$@"
work=$(mktemp -d)
trap 'kill "${pid:-}" "${wm_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

install_program "$1" tw-hotkeys
start_window_manager
start_program

settings_shown() { xdotool search --onlyvisible --name '^Tidewick v' >/dev/null 2>&1; }
settings_gone() { ! settings_shown; }
ticker_state() { xprop -id "$ticker" WM_STATE | grep -q "window state: $1"; }

xdotool key ctrl+Up
wait_for 10 settings_shown || fail "Ctrl+Up did not open the settings"
shot hotkeys_settings_open
xdotool key ctrl+Up
wait_for 10 settings_gone || fail "Ctrl+Up again did not close the settings"

xdotool key ctrl+Right
wait_for 10 ticker_state Iconic || fail "the boss key did not minimize the ticker"
shot hotkeys_boss_key
xdotool key ctrl+Down
wait_for 10 ticker_state Normal || fail "Ctrl+Down did not show the ticker again"
shot hotkeys_shown_again

"$2" "$ticker"
expect_clean_end
echo "hotkeys ok"
