#!/usr/bin/env bash
# A stock list across exchanges (SH600519, HK00700, AAPL, QQQ) restored on
# launch with the calendar switched off, on the real program at fake China
# times: the codes asked are those whose exchange trades then, and the
# ticker shows their prices. Screenshots go to $TW_E2E_SHOTS.
# Usage: world_markets.sh <tidewick binary> <quote_sim.py>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
own_display "$@"
work=$(mktemp -d)
trap 'kill "${pid:-}" "${sim_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# libfaketime itself, so that $pid is the program's own.
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[[ -n "$faketime_lib" ]] || fail "libfaketime is missing: bash scripts/setup.sh test installs it"

start_quote_sim "$2"
install_program "$1" tw-world
mkdir -p "$work/temp"
cat >"$work/temp/user_data.ini" <<INI
[base]
symbol = SH600519
symbol_2 = HK00700
symbol_3 = AAPL
symbol_4 = QQQ
mode = 1
interval = 2 秒

[setting]
system = False
polling = True
futures = False
monitor = False

$(endpoints_section)

[display]
hover_details = True
INI

# The codes of the Snowball requests since line $1 of the simulator's log,
# after the first $2 of them, one code a line.
asked_since() {
    tail -n +"$1" "$work/sim.log" | grep -o "symbol=[^& ]*" | tail -n +$(($2 + 1)) |
        cut -d= -f2 | tr ',' '\n' | sort -u
}
# The codes of each request: stocks every 2 s, so three requests come
# within the wait whichever codes they carry.
requests_since() { tail -n +"$1" "$work/sim.log" | grep -c "symbol=" || true; }
three_requests_since() { (($(requests_since "$1") >= 3)); }

# The ticker's window title is not its text: the texts are read off the
# labels by their accessible names, which Qt does not export here, so the
# check reads the request log's answer and the ticker's pixels instead.
price_shown() {
    import -window "$ticker" "$work/t.png" 2>/dev/null &&
        (($(convert "$work/t.png" -format %c histogram:info:- | grep -ciE "#AA0000|#00AA00") > 0))
}
label_text() { echo "no rise or fall colour in the ticker"; }

check_at() {
    local at=$1 expected=$2 from
    echo "== $at in China: $expected"
    from=$(($(wc -l <"$work/sim.log") + 1))
    # A sanitizer build wants its runtime first; libfaketime touches no
    # allocation, so the order does not matter here.
    TZ=Asia/Shanghai LD_PRELOAD=$faketime_lib FAKETIME="@$at" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "$program" >"$out" 2>&1 &
    pid=$!
    wait_for 20 ticker_window || fail "no window appeared"
    wait_for 20 three_requests_since "$from" || fail "no requests at $at"
    # The launch asks the A-shares at once, as a new list always is; then
    # each tick only the codes in session.
    local asked
    asked=$(asked_since "$from" 1 | tr '\n' ' ')
    [[ "$asked" == "$expected " ]] || fail "at $at the ticks asked for: $asked"
    asked=$(asked_since "$from" 0 | grep -v SH600519 | tr '\n' ' ' || true)
    [[ "$asked" == "$(tr ' ' '\n' <<<"$expected" | grep -v SH600519 | tr '\n' ' ')" ]] ||
        fail "at $at the launch asked for: $asked"
    wait_for 10 price_shown || fail "at $at no price shown: $(label_text)"
}

# Snowball's spellings: A-shares as typed, 00700 for Hong Kong.
check_at "2026-12-15 22:45:00" "AAPL QQQ"
shot world_markets_us_open
# The table on hover names each row's exchange and currency.
tooltip_shown() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        xprop -id "$window" _NET_WM_WINDOW_TYPE
    done | grep -q TOOLTIP
}
eval "$(xdotool getwindowgeometry --shell "$ticker")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 4  # a display step after the next answer, which renews the table
xdotool mousemove $((X + WIDTH / 2 - 2)) $((Y + HEIGHT / 2))
wait_for 10 tooltip_shown || fail "no table on hover"
shot world_markets_details
xdotool mousemove 10 10
kill "$pid"; wait "$pid" 2>/dev/null || true
check_at "2026-12-15 10:00:00" "00700 SH600519"
kill "$pid"; wait "$pid" 2>/dev/null || true
check_at "2026-12-15 15:30:00" "00700 SH600519"
kill "$pid"; wait "$pid" 2>/dev/null || true
check_at "2026-12-19 10:30:00" "SH600519"
kill "$pid"; wait "$pid" 2>/dev/null || true
echo "world markets ok"
