#!/usr/bin/env bash
# Builds the Windows program: one self-contained Tidewick.exe (static Qt with
# its Windows platform plugin, static curl on Schannel), cross-compiled with
# mingw-w64 against the SDK that scripts/win-sdk.sh makes or finds, the
# portable zip dist/Tidewick-<version>-win64.zip and its winget and Scoop
# manifests (scripts/package-manifests.sh).
#
#   bash scripts/build-windows.sh [build-dir]     (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh test
sdk=$(bash scripts/win-sdk.sh)
build=${1:-build-windows}

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DTW_WIN_SDK="$sdk" -DCMAKE_BUILD_TYPE=Release -DTW_WARNINGS_AS_ERRORS=ON \
    -DTW_BUILD_TESTS=OFF -DTW_WIN32_TESTS=OFF >/dev/null
cmake --build "$build" --target tidewick -j"$(nproc)"
exe=$build/src/Tidewick.exe

version=$(sed -n 's/^project(Tidewick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=Tidewick-$version-win64
stage=$build/$name
rm -rf "$stage"
mkdir -p "$stage" dist
x86_64-w64-mingw32-strip -o "$stage/Tidewick.exe" "$exe"
cp src/static/licenses/licenses_windows.html "$stage/LICENSES.html"
# The read-me names the exact sources of this build, for the LGPL's sake,
# and has Windows line ends so that every editor there shows its lines.
{
    cat packaging/windows/README.txt
    printf '\nThis build / 本构建\n  Tidewick %s: https://github.com/tidewick/tidewick/tree/v%s\n' "$version" "$version"
    printf '  The Debian 12 source packages it was built from:\n'
    sed -n 's/^\([^_]*\)_\(.*\)\.dsc$/    \1 \2/p' "$sdk/SOURCES"
} | sed 's/\r$//; s/$/\r/' >"$stage/README.txt"
rm -f "dist/$name.zip"
(cd "$build" && zip -qr "$root/dist/$name.zip" "$name")
bash scripts/package-manifests.sh "dist/$name.zip" >/dev/null
echo "$exe"
echo "dist/$name.zip"
