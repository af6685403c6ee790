#!/usr/bin/env bash
# One stock code the service does not know among four, against the quote
# simulator, from Snowball (which leaves the code out) and from Sina (which
# answers an empty quote): no fetch fails, the unknown code's slot shows
# "--" and the three others show numbers that keep moving.
#
# The ticker's text is read from pictures of its window: its lines are
# right-aligned, so the right edge of a picture tells "--" from a number.
# What "--" looks like is taken from the same ticker once every quote has
# lost its price (the simulator's zero_price switch).
# Usage: unknown_code.sh <tidewick binary> <close_window binary> <quote_sim.py>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
own_display "$@"
work=$(mktemp -d)
trap 'kill "${pid:-}" "${sim_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# Local noon, whatever the time here: the stock hours gate lets the quote
# timer run (the session calendar is switched off in the file).
export TZ="UTC-$(((12 - 10#$(date -u +%H) + 24) % 24))"

start_quote_sim "$3"
install_program "$1" tw-unknown-code
mkdir -p "$work/temp"

write_file() {
    cat >"$work/temp/user_data.ini" <<INI
[base]
symbol = SZ002594
symbol_2 = SH999999
symbol_3 = SZ000001
symbol_4 = SH601318
mode = 1
interval = 2 秒

[setting]
system = False
polling = True
futures = False
monitor = False

[data_source]
source = $1

[display]
calendar_polling = False

$(endpoints_section)
INI
}

control() { curl -fsS "$url/_control?$1" >/dev/null; }

# Pictures of the ticker window, $2 of them about 0.2 s apart, into
# $work/$1-N.png; prints the fingerprint of each one's right edge.
frames() {
    local i
    for ((i = 0; i < $2; i++)); do
        import -window "$ticker" "$work/$1-$i.png"
        convert "$work/$1-$i.png" -gravity east -crop 24x+0+0 +repage -depth 8 rgb:- |
            md5sum | cut -c1-32
        sleep 0.2
    done
}

quote_requests() { grep -c "$1" "$work/sim.log" || true; }

for source in SNOWBALL SINA1; do
    control "zero_price=0"
    write_file "$source"
    before=$(quote_requests "SH999999\|sh999999")
    start_program
    sleep 3  # the first answers, and a fetch or two more
    mapfile -t live < <(frames "$source" 40)
    after=$(quote_requests "SH999999\|sh999999")
    ((after - before >= 3)) || fail "$source: only $((after - before)) fetches of the four codes"
    if grep -q "^Get Value:" "$out"; then fail "$source: a fetch failed"; fi

    control "zero_price=1"
    sleep 4.5  # two fetches: every slot shows "--"
    mapfile -t absent < <(frames "$source-absent" 10)
    dash=$(printf '%s\n' "${absent[@]}" | sort | uniq -c | sort -rn | awk 'NR == 1 { print $2 }')
    dashes=0
    declare -A numbers=()
    for i in "${!live[@]}"; do
        if [[ ${live[$i]} == "$dash" ]]; then
            ((++dashes))
            dash_frame=$i
        else
            numbers[${live[$i]}]=$i
        fi
    done
    echo "$source: ${#live[@]} pictures, $dashes show \"--\", ${#numbers[@]} different numbers"
    ((dashes >= 1)) || fail "$source: the unknown code's slot never showed \"--\""
    ((dashes <= ${#live[@]} * 6 / 10)) || fail "$source: \"--\" in $dashes of ${#live[@]} pictures"
    ((${#numbers[@]} >= 3)) || fail "$source: only ${#numbers[@]} different numbers shown"
    if [[ -n "${TW_E2E_SHOTS:-}" ]]; then
        mkdir -p "$TW_E2E_SHOTS"
        cp "$work/$source-$dash_frame.png" "$TW_E2E_SHOTS/unknown_code_${source,,}_dashes.png"
        number_frame=$(printf '%s\n' "${numbers[@]}" | head -n 1)
        cp "$work/$source-$number_frame.png" "$TW_E2E_SHOTS/unknown_code_${source,,}_number.png"
    fi
    unset numbers

    "$2" "$ticker"
    expect_clean_end
done
echo "unknown code ok"
