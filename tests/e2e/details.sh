#!/usr/bin/env bash
# The ticker at a glance, on the real program with a window manager and a
# panel whose tray takes the program's icon: a first start's hint, the
# details on hover, names before the numbers, and labels muted while the
# quote simulator fails, with their colours back once it answers again.
# Usage: details.sh <tidewick binary> <close_window binary> <quote_sim.py>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
own_display "$@"
work=$(mktemp -d)
trap 'kill "${pid:-}" "${sim_pid:-}" "${panel_pid:-}" "${wm_pid:-}" 2>/dev/null || true
      rm -rf "$work"' EXIT

start_window_manager
tint2 >/dev/null 2>&1 &
panel_pid=$!
panel_up() { xdotool search --class tint2 >/dev/null 2>&1; }
wait_for 10 panel_up || fail "no panel"
start_quote_sim "$3"
install_program "$1" tw-details

# Tooltips and the tray's balloons are windows of the tooltip type.
tooltips() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        xprop -id "$window" _NET_WM_WINDOW_TYPE
    done | grep -c TOOLTIP || true
}
tooltip_shown() { (($(tooltips) > 0)); }
# The tray icon is a window of the program's too: the ticker is the utility one.
ticker_found() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        if xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q UTILITY; then
            ticker=$window
            return 0
        fi
    done
    return 1
}
start_ticker() {
    start_program
    wait_for 10 ticker_found || fail "no ticker window"
}
width_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
# Pixels of the rise and the fall colours in the ticker.
coloured_pixels() {
    import -window "$ticker" "$work/ticker.png"
    convert "$work/ticker.png" -format %c histogram:info:- | grep -ciE "#AA0000|#00AA00" || true
}
has_colours() { (($(coloured_pixels) > 0)); }
has_no_colours() { (($(coloured_pixels) == 0)); }
stop_program() {
    "$2" "$ticker"
    expect_clean_end
}
hover_ticker() {
    eval "$(xdotool getwindowgeometry --shell "$ticker")"
    xdotool mousemove $((X + WIDTH / 4)) $((Y + HEIGHT / 2))
    wait_for 10 tooltip_shown || fail "no tooltip on hover"
    sleep 0.5
}
unhover() { xdotool mousemove 10 10; sleep 0.5; }

# First start: the hint where the settings are, in the panel's tray.
start_ticker
wait_for 10 tooltip_shown || fail "no first-start hint in the tray"
sleep 0.5
shot details_first_start
stop_program "$@"
start_ticker
sleep 2
(($(tooltips) == 0)) || fail "a second start gave a hint again"
stop_program "$@"

# Four and four codes, polled whatever the day; the program's clock reads
# noon, inside the hours of both markets.
export TZ="TWT-$(((12 - 10#$(date -u +%H) + 24) % 24))"
restore_file() {
    write_restore_file "$work/temp/user_data.ini" 1
    printf '\n[display]\ncalendar_polling = False\nshow_names = %s\n' "$1" \
        >>"$work/temp/user_data.ini"
}
restore_file False
fetched() { grep -q "list=nf_AU0,nf_AG0,nf_RB0,nf_CU0" "$work/sim.log"; }
start_ticker
wait_for 20 fetched || fail "no futures fetch"
wait_for 10 has_colours || fail "no rise or fall colour"
plain_width=$(width_of "$ticker")
hover_ticker
shot details_tooltip
unhover
stop_program "$@"

# Names on: the same quotes, each price line with its name, the ticker wider.
restore_file True
start_ticker
wait_for 20 has_colours || fail "no quotes with names"
sleep 2  # the widest texts have shown
named_width=$(width_of "$ticker")
((named_width > plain_width)) || fail "names on: $named_width pixels, names off: $plain_width"
shot details_names

# The services fail: the labels mute, and the tooltip says since when.
curl -sf "$url/_control?status=503" >/dev/null || fail "the simulator took no switch"
wait_for 20 has_no_colours || fail "labels kept their colours while the fetches failed"
shot details_stale
hover_ticker
shot details_stale_tooltip
unhover
curl -sf "$url/_control?status=0" >/dev/null || fail "the simulator took no switch"
wait_for 20 has_colours || fail "no colours back after a fresh answer"
stop_program "$@"
echo "details ok"
