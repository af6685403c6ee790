#!/usr/bin/env bash
# Sets up, builds and starts the ticker. Without a display it runs under
# Xvfb (then nothing is visible, but the program runs as on a desktop).
# Only what building and running need is installed, and only the program is
# configured and built; scripts/test.sh adds the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target tidewick
if [ -n "${DISPLAY:-}" ]; then
    exec build/src/tidewick
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" build/src/tidewick
