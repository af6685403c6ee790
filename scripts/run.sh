#!/usr/bin/env bash
# Sets up, builds and starts the ticker. Without a display it runs under
# Xvfb (then nothing is visible, but the program runs as on a desktop).
# Only what building and running need is installed (scripts/test.sh adds
# the rest), and only the program is built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
if [ -f build/CMakeCache.txt ]; then
    # As it was configured, by scripts/test.sh too.
    cmake -S . -B build >/dev/null
else
    # The first time, the program alone and without debug information: the
    # quickest way to a running ticker.
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=OFF >/dev/null
fi
cmake --build build -j"$(nproc)" --target tidewick
if [ -n "${DISPLAY:-}" ]; then
    exec build/src/tidewick
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" build/src/tidewick
