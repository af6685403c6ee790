# Helpers of the end-to-end scripts, which run the real program on an X
# server: a server of the script's own, a window manager where a check needs
# one, the program under a name of its own, waiting for a condition, and
# screenshots. Source it, then call own_display "$@" first.

# Re-runs the calling script on a new X server: keys pressed and window
# managers started by one script never reach another running beside it.
own_display() {
    if [[ -z "${TW_E2E_OWN_DISPLAY:-}" ]]; then
        export TW_E2E_OWN_DISPLAY=1
        exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" bash "$0" "$@"
    fi
}

# Waits up to $1 seconds for the rest of the line, a command, to succeed.
wait_for() {
    local until=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < until)) || return 1
        sleep 0.2
    done
}

fail() {
    echo "FAIL: $*"
    [[ -n "${out:-}" && -f "$out" ]] && sed 's/^/  program: /' "$out"
    exit 1
}

# A window manager, so windows can be minimized and activated as on a desktop.
start_window_manager() {
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    wait_for 10 window_manager_running || fail "no window manager"
}

window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

# The program copied under the name $2 into $work: it ends other copies of
# its own name when it starts, so each script runs a name of its own.
install_program() {
    program="$work/$2"
    cp "$1" "$program"
    out="$work/$2.out"
}

# Starts the program and sets $pid and $ticker (its window).
start_program() {
    "$program" >"$out" 2>&1 &
    pid=$!
    ticker=""
    wait_for 20 ticker_window || fail "no window appeared"
}

ticker_window() {
    ticker=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [[ -n "$ticker" ]]
}

# Saves a picture of the whole screen as $TW_E2E_SHOTS/$1.png.
shot() {
    [[ -n "${TW_E2E_SHOTS:-}" ]] || return 0
    mkdir -p "$TW_E2E_SHOTS"
    import -window root "$TW_E2E_SHOTS/$1.png"
}

# Waits for the program to end and checks it ended as it should.
expect_clean_end() {
    wait_for 20 bash -c "! kill -0 $pid 2>/dev/null" || fail "did not end"
    local status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "exit status $status"
    grep -qx "Close Event" "$out" && grep -qx "Close End" "$out" || fail "close lines missing"
}

# The command that runs a program with the permission bits binding it even
# as root: without CAP_DAC_OVERRIDE, a folder of mode 0555 is read-only to
# it as to any user. Empty for anyone else, whom the bits bind already.
permission_bound=()
if ((EUID == 0)); then
    permission_bound=(setpriv --bounding-set=-dac_override --inh-caps=-dac_override)
fi

# As start_program, with the program run by the command given (such as
# "${permission_bound[@]}").
start_program_under() {
    "$@" "$program" >"$out" 2>&1 &
    pid=$!
    ticker=""
    wait_for 20 ticker_window || fail "no window appeared"
}

# Starts the quote simulator $1 on a free port; sets $sim_pid and $url, and
# logs its requests to $work/sim.log.
start_quote_sim() {
    python3 "$1" --port 0 >"$work/sim.log" 2>&1 &
    sim_pid=$!
    wait_for 20 sim_url >/dev/null || fail "the quote simulator did not start"
    url=$(sim_url)
}

sim_url() { grep -o -m 1 "http://127\.0\.0\.1:[0-9]*" "$work/sim.log"; }

# A user data file at $1 that restores four stock and four futures codes on
# launch; the simulator at $url serves the quotes.
write_restore_file() {
    cat >"$1" <<INI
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
mode = ${2:-2}
interval = 2 秒

[setting]
system = False
polling = True
futures = True
monitor = False

$(endpoints_section)
INI
}

# Every service the program talks to at the simulator $url, so that no
# switch of source or line ever reaches the network.
endpoints_section() {
    cat <<INI
[endpoints]
snowball_web = $url
snowball_api = $url
sina_hq = $url
sina_w = $url
tencent = $url
update_gitee = $url/api/v5
update_github = $url
INI
}
