#!/usr/bin/env bash
# Builds the Windows program: one self-contained Tidewick.exe (static Qt with
# its Windows platform plugin, static curl on Schannel), cross-compiled with
# mingw-w64 against the SDK that scripts/win-sdk.sh makes or finds, and the
# portable zip dist/Tidewick-<version>-win64.zip.
#
#   bash scripts/build-windows.sh [build-dir]     (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh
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
cp src/static/licenses/licenses.html "$stage/LICENSES.html"
cp packaging/windows/README.txt "$stage/README.txt"
rm -f "dist/$name.zip"
(cd "$build" && zip -qr "$root/dist/$name.zip" "$name")
echo "$exe"
echo "dist/$name.zip"
