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
