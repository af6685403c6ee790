#!/usr/bin/env bash
# On a desktop without a system tray a first start says where the settings
# are, and the floating ticker opens the tray's menu on a right click, so
# the settings stay within reach.
# Usage: tray_menu.sh <tidewick binary> <close_window binary>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
own_display "$@"
work=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

install_program "$1" tw-tray-menu
start_program
windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
# The ticker and the first start's hint.
hint_shown() { (($(windows) == 2)); }
wait_for 10 hint_shown || fail "no hint where there is no tray"
menu_open() { (($(windows) > 2)); }

eval "$(xdotool getwindowgeometry --shell "$ticker")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
wait_for 10 menu_open || fail "no menu on a right click"
shot tray_menu_without_tray
xdotool key Escape
wait_for 10 hint_shown || fail "the menu did not close"

"$2" "$ticker"
expect_clean_end
echo "tray menu ok"
