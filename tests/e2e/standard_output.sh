#!/usr/bin/env bash
# Standard output never stops the real program. Its reader gone, it keeps
# running and a SIGTERM still closes it with status 0 (no SIGPIPE). A pipe
# nobody drains does not freeze it: the ticker shows, SIGTERM closes it, and
# once drained the output says how many lines were dropped. A service's
# 1 MiB error body is cut to a short line that says how much was cut. A FIFO
# in place of the user data file is reported as unreadable and left alone.
# Usage: standard_output.sh <tidewick binary>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
own_display "$@"
work=$(mktemp -d)
trap 'kill -9 "${pid:-}" "${server:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

install_program "$1" "tw-output-$$"

# A service that answers every request with 500 and a 1 MiB body.
python3 - >"$work/server.log" 2>&1 <<'PY' &
import http.server
class Hostile(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"x" * (1 << 20)
        self.send_response(500)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Hostile)
print("http://127.0.0.1:%d" % server.server_port, flush=True)
server.serve_forever()
PY
server=$!
disown "$server"
server_url() { grep -o -m 1 "http://127\.0\.0\.1:[0-9]*" "$work/server.log"; }
wait_for 20 server_url >/dev/null || fail "the hostile service did not start"
mkdir -p "$work/temp"
cat >"$work/temp/user_data.ini" <<INI
[futures]
symbol = AU0
[setting]
futures = True
[endpoints]
sina_hq = $(server_url)
INI

# Sets $status to the exit status of job $1 once it has ended, within 20 s.
status_of() {
    wait_for 20 bash -c "! kill -0 $1 2>/dev/null" || fail "$1 did not end"
    status=0
    wait "$1" || status=$?
}

# Writes what descriptor 3 holds now to standard output, without waiting.
drain() {
    python3 -c '
import fcntl, os, sys
flags = fcntl.fcntl(3, fcntl.F_GETFL)
fcntl.fcntl(3, fcntl.F_SETFL, flags | os.O_NONBLOCK)
try:
    while True:
        chunk = os.read(3, 65536)
        if not chunk:
            break
        sys.stdout.buffer.write(chunk)
except BlockingIOError:
    pass
fcntl.fcntl(3, fcntl.F_SETFL, flags)
'
}

# Reader gone before the start, standard error too, where Qt warns at once
# (about XDG_RUNTIME_DIR, unset here).
env -u XDG_RUNTIME_DIR python3 -c '
import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # Python ignores it, and exec keeps that
read_end, write_end = os.pipe()
os.close(read_end)
os.dup2(write_end, 1)
os.dup2(write_end, 2)
os.execv(sys.argv[1], sys.argv[1:])
' "$program" &
pid=$!
ticker=""
wait_for 20 ticker_window || fail "no window without a reader from the start"
kill -TERM "$pid"
status_of "$pid"; [[ $status == 0 ]] || fail "closing without a reader from the start: status $status"

# Reader gone while it runs: fd 3 is the only reader of the FIFO.
mkfifo "$work/out.fifo"
exec 3<>"$work/out.fifo"
"$program" >"$work/out.fifo" 2>/dev/null &
pid=$!
ticker=""
wait_for 20 ticker_window || fail "no window with a reader"
exec 3<&-
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended when its reader went away"
kill -TERM "$pid"
status_of "$pid"; [[ $status == 0 ]] || fail "closing without a reader did not end with status 0"

# Not drained: the pipe is full before the program starts.
exec 3<>"$work/out.fifo"
python3 -c '
import fcntl, os
flags = fcntl.fcntl(3, fcntl.F_GETFL)
fcntl.fcntl(3, fcntl.F_SETFL, flags | os.O_NONBLOCK)
try:
    while True:
        os.write(3, b"f" * 4096)
except BlockingIOError:
    pass
try:
    while True:
        os.write(3, b"f")
except BlockingIOError:
    pass
fcntl.fcntl(3, fcntl.F_SETFL, flags)
'
"$program" >"$work/out.fifo" 2>/dev/null &
pid=$!
wait_for 20 ticker_window || fail "a full pipe kept the ticker from showing"
shot output_full_pipe
drained="$work/drained.txt"
drain >/dev/null
kill -TERM "$pid"
status_of "$pid"; [[ $status == 0 ]] || fail "closing on a full pipe did not end with status 0"
drain >"$drained"
exec 3<&-
grep -q "^（标准输出忙，此前丢弃了 [0-9]* 行）$" "$drained" || fail "no count of dropped lines: $(cat "$drained")"
grep -qx "Close End" "$drained" || fail "Close End missing after the pipe was drained"

# A long error body: one short line that says how much was cut.
start_program
wait_for 20 grep -q "^Get Value: " "$out" || fail "no failed fetch reported"
kill -TERM "$pid"
status_of "$pid"; [[ $status == 0 ]] || fail "exit status after a long error body"
longest=$(awk '{ if (length($0) > n) n = length($0) } END { print n }' "$out")
((longest <= 400)) || fail "a line of $longest characters"
grep -q "^Get Value: .*…（截去 [0-9]* 个字符）$" "$out" || fail "the cut is not told: $(head -c 600 "$out")"

# A FIFO as the user data file: unreadable, start-up goes on, file kept.
rm "$work/temp/user_data.ini"
mkfifo "$work/temp/user_data.ini"
start_program
grep -q "^读取配置文件失败: .*不是普通文件" "$out" || fail "the FIFO was not reported: $(cat "$out")"
kill -TERM "$pid"
status_of "$pid"; [[ $status == 0 ]] || fail "exit status with a FIFO as the user data file"
[[ -p "$work/temp/user_data.ini" ]] || fail "the FIFO was replaced"
echo "standard output ok"
