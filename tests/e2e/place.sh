#!/usr/bin/env bash
# The floating ticker on a desktop with a panel (tint2) and its system tray:
# it starts left of the tray, wholly above the panel, lower than it, and
# stays visible when the panel is clicked; no task button stands for it.
# Dragged with the left button it stays where it was left, to the pixel at
# the screen's 104 % (a 100 dpi screen), and the next start puts it there
# again.
# Usage: place.sh <tidewick binary> <close_window binary>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
own_display "$@"
work=$(mktemp -d)
trap 'kill "${pid:-}" "${wm_pid:-}" "${panel_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

start_window_manager
tint2 >/dev/null 2>&1 &
panel_pid=$!
# The panel reserves its strip: the work area ends above it.
work_area_height() { xprop -root _NET_WORKAREA | sed -n 's/.*= [0-9]*, [0-9]*, [0-9]*, \([0-9]*\).*/\1/p'; }
panel_up() { (($(work_area_height) < 800)); }
wait_for 20 panel_up || fail "no panel"
install_program "$1" tw-place

geometry() { xdotool getwindowgeometry "$ticker" | tr '\n' ' '; }
# x y width height of the ticker
read_geometry() {
    local g
    g=$(geometry)
    x=$(sed -n 's/.*Position: \([0-9-]*\),.*/\1/p' <<<"$g")
    y=$(sed -n 's/.*Position: [0-9-]*,\([0-9-]*\).*/\1/p' <<<"$g")
    w=$(sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p' <<<"$g")
    h=$(sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p' <<<"$g")
}

# The ticker, not its tray icon (which the panel holds).
the_ticker() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        ticker=$window
        read_geometry
        ((w > 40)) && return 0
    done
    return 1
}

start_program
wait_for 20 the_ticker || fail "no ticker window"
sleep 1
read_geometry
panel_top=$(work_area_height)
# Wholly above the panel, and clear of the tray's icon and the clock at the
# right end.
((y + h == panel_top)) || fail "not above the panel: $(geometry), work area ends at $panel_top"
((x + w <= 1280 - 22 - 60)) || fail "over the tray: $(geometry)"
xprop -id "$ticker" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
    fail "a task button: $(xprop -id "$ticker" _NET_WM_STATE)"
xprop -id "$ticker" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_PAGER || fail "listed by pagers"
xdotool mousemove 300 $((panel_top + 10)) click 1
sleep 0.5
read_geometry
((y + h == panel_top)) || fail "moved by a click on the panel: $(geometry)"
xwininfo -id "$ticker" | grep -q IsViewable || fail "hidden by a click on the panel"
shot place_beside_tray

# Drag it up and left by the middle of the ticker.
from_x=$((x + w / 2))
from_y=$((y + h / 2))
xdotool mousemove "$from_x" "$from_y" mousedown 1 mousemove $((from_x - 150)) $((from_y - 100)) \
    mousemove $((from_x - 300)) $((from_y - 300)) mouseup 1
sleep 1
left_x=$((x - 300))
left_y=$((y - 300))
read_geometry
((x == left_x && y == left_y)) || fail "not where it was left: $(geometry), expected $left_x,$left_y"
grep -q "^\[place\]" "$work/temp/user_data.ini" || fail "the place was not stored"
shot place_dragged

"$2" "$ticker"
expect_clean_end
start_program
wait_for 20 the_ticker || fail "no ticker window"
sleep 1
read_geometry
((x == left_x && y == left_y)) || fail "a restart moved it: $(geometry), expected $left_x,$left_y"

# Left at the bottom right, then the screen shrinks: it comes back onto it.
from_x=$((x + w / 2))
from_y=$((y + h / 2))
xdotool mousemove "$from_x" "$from_y" mousedown 1 mousemove $((1280 - w / 2 - 1)) $((from_y + 100)) \
    mousemove $((1280 - w / 2 - 1)) $((800 - h / 2 - 1)) mouseup 1
xrandr --newmode 1024x768_tw 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync
xrandr --addmode screen 1024x768_tw
xrandr --output screen --mode 1024x768_tw
on_small_screen() { read_geometry && ((x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768)); }
wait_for 2 on_small_screen || fail "off the smaller screen: $(geometry)"
shot place_smaller_screen
"$2" "$ticker"
expect_clean_end
echo "place ok"
