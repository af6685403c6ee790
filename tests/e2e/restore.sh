#!/usr/bin/env bash
# The real program against the quote simulator on a user data file that
# restores four stock and four futures codes: both columns of quotes show
# without a click. A second start leaves exactly one copy running: the
# newer one, which has the higher process id.
# Usage: restore.sh <tidewick binary> <close_window binary> <quote_sim.py>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
own_display "$@"
work=$(mktemp -d)
trap 'kill "${pid:-}" "${first:-}" "${sim_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

python3 "$3" --port 0 >"$work/sim.log" 2>&1 &
sim_pid=$!
sim_url() { grep -o -m 1 "http://127\.0\.0\.1:[0-9]*" "$work/sim.log"; }
wait_for 20 sim_url >/dev/null || fail "the quote simulator did not start"
url=$(sim_url)

install_program "$1" tw-restore
mkdir -p "$work/temp"
cat >"$work/temp/user_data.ini" <<INI
[base]
symbol = SZ002594
symbol_2 = SH600519
symbol_3 = SZ000001
symbol_4 = SH601318
mode = 1
interval = 2 秒

[futures]
symbol = AU0
symbol_2 = AG0
symbol_3 = RB0
symbol_4 = CU0
mode = 2
interval = 2 秒

[setting]
system = False
polling = True
futures = True
monitor = False

[endpoints]
snowball_web = $url
snowball_api = $url
sina_hq = $url
sina_w = $url
INI

start_program
first=$pid
fetched() { grep -q "$1" "$work/sim.log"; }
wait_for 20 fetched "symbol=SZ002594,SH600519,SZ000001,SH601318" || fail "no stock fetch"
wait_for 20 fetched "list=nf_AU0,nf_AG0,nf_RB0,nf_CU0" || fail "no futures fetch"
width=$(xdotool getwindowgeometry "$ticker" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
((width >= 110)) || fail "one column only: $width pixels wide"
sleep 3  # a few display steps
shot restore_both_columns

# A second start: the newer copy ends the older one (which is then no job
# of this script's to report).
disown "$first"
start_program
copies() { pgrep -x tw-restore | sort -n | tr '\n' ' '; }
wait_for 20 bash -c "! kill -0 $first 2>/dev/null" || fail "the first copy still runs"
[[ "$(copies)" == "$pid " ]] || fail "copies running: $(copies), expected $pid"
((pid > first)) || fail "the survivor $pid is not the newer copy (first $first)"

"$2" "$ticker"
expect_clean_end
echo "restore ok"
