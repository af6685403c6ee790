#!/usr/bin/env bash
# The real program installed where it cannot write, its user's settings in
# temp/user_data.ini beside it: it copies them once to its application data
# folder, says so, and runs on them (the saved futures are fetched without a
# click); the original and its folder stay as they were. A second start
# keeps to the copy and what was saved in it. Root runs it without
# CAP_DAC_OVERRIDE, so the folder's mode 0555 binds it as it binds a user.
# Usage: read_only_folder.sh <tidewick binary> <close_window binary> <quote_sim.py>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
own_display "$@"
work=$(mktemp -d)
trap 'kill "${pid:-}" "${sim_pid:-}" 2>/dev/null || true; chmod -R u+w "$work"; rm -rf "$work"' EXIT

start_quote_sim "$3"

name=tw-read-only-$$
install_program "$1" "$name"
original="$work/temp/user_data.ini"
mkdir "$work/temp"
cat >"$original" <<INI
[futures]
symbol = AU0
symbol_2 = AG0
mode = 1
interval = 2 秒

[setting]
system = False
polling = False
futures = True
monitor = False

[endpoints]
sina_hq = $(sim_url)
sina_w = $(sim_url)
INI
chmod 0555 "$work/temp"
"${permission_bound[@]}" touch "$work/temp/probe" 2>/dev/null && fail "the folder is writable"
before=$(sha256sum "$original")

export XDG_DATA_HOME="$work/data"
copy="$XDG_DATA_HOME/$name/temp/user_data.ini"
fetches() { grep -c "list=nf_AU0,nf_AG0" "$work/sim.log" || true; }
fetched_since() { (($(fetches) > $1)); }

start_program_under "${permission_bound[@]}"
wait_for 20 fetched_since 0 || fail "the saved futures were not fetched"
grep -qxF "已将 $original 复制到 $copy" "$out" || fail "the copy was not told"
grep -qxF "用户数据文件: $copy" "$out" || fail "not running on the copy"
sleep 2  # a display step
shot read_only_folder_first
"$2" "$ticker"
expect_clean_end

# Something saved in the copy since; the original still as it was.
printf '\r\n# saved since\r\n' >>"$copy"
fetched=$(fetches)
start_program_under "${permission_bound[@]}"
wait_for 20 fetched_since "$fetched" || fail "the second start fetched nothing"
grep -q "复制到" "$out" && fail "copied again"
grep -qxF "用户数据文件: $copy" "$out" || fail "the second start is not on the copy"
grep -q "# saved since" "$copy" || fail "the copy lost what was saved in it"
"$2" "$ticker"
expect_clean_end

[[ "$(sha256sum "$original")" == "$before" ]] || fail "the original changed"
[[ "$(ls -A "$work/temp")" == "user_data.ini" ]] || fail "the folder changed: $(ls -A "$work/temp")"
echo "read-only folder ok"
