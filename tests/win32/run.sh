#!/usr/bin/env bash
# Cross-builds the Windows backends' tests into <build-dir> and runs them
# under Wine in a prefix of their own, on a throwaway X server when there is
# no display.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <build-dir>" >&2
    exit 2
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)

cmake -S "$here" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel 2

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs on a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

exe="$build/win32_backend_tests.exe"
if [[ -n "${DISPLAY:-}" ]]; then
    bash "$here/wine_session.sh" "$exe"
else
    xvfb-run -a bash "$here/wine_session.sh" "$exe"
fi
