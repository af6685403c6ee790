#!/usr/bin/env bash
# Sets up, builds and runs every test: the Qt and network tests, the real
# program under Xvfb, the Windows backends under Wine, and the whole suite
# again with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
jobs=$(nproc)

with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        # -noreset: the server stays as it is when its last client leaves,
        # so tests that come and go in parallel never meet a resetting one.
        xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$@"
    fi
}

build_and_test() {
    local dir=$1
    shift
    # On: scripts/run.sh configures build/ without the tests.
    cmake -S . -B "$dir" -DTW_WARNINGS_AS_ERRORS=ON -DTW_BUILD_TESTS=ON "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    with_display ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

# The Windows program, cross-built against the Windows SDK (made on the
# first run, reused after), runs under Wine.
bash scripts/build-windows.sh build-windows >/dev/null
windows_exe=$PWD/build-windows/src/Tidewick.exe

build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_WINDOWS_EXE="$windows_exe"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_WIN32_TESTS=OFF
echo "All tests passed."
