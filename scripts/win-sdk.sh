#!/usr/bin/env bash
# The Windows SDK that Tidewick.exe is built against, made here from Debian's
# own source packages with mingw-w64 (posix threads): static Qt 5.15 (qtbase
# with its Windows platform plugin, qtsvg), libcurl on Schannel, zlib, zstd
# and nlohmann/json's headers. Every component it puts in is declared, for
# the exe's licence list, in win-sdk-components.txt beside it.
#
#   bash scripts/win-sdk.sh          build it (or reuse a ready one), print its folder
#   bash scripts/win-sdk.sh --find   print a ready one's folder, or fail
#
# A ready SDK is, in this order: $TW_WIN_SDK, ../shared/win-sdk beside the
# project, or the one in the cache folder for this script's text
# (${XDG_CACHE_HOME:-~/.cache}/tidewick/win-sdk-$recipe). A build left
# unfinished goes on where it stopped the next time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
# Raise whenever what goes into the SDK changes, so that no stale one is reused.
recipe=1
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tidewick
sdk=$cache/win-sdk-$recipe

ready() { [ -f "$1/READY" ]; }

find_sdk() {
    local c
    for c in "${TW_WIN_SDK:-}" "$root/../shared/win-sdk" "$sdk"; do
        if [ -n "$c" ] && ready "$c"; then
            (cd "$c" && pwd)
            return 0
        fi
    done
    return 1
}

if [ "${1:-}" = --find ]; then
    find_sdk
    exit
fi
if found=$(find_sdk); then
    echo "$found"
    exit 0
fi

log() { echo "win-sdk: $*" >&2; }
jobs=$(nproc)
triple=x86_64-w64-mingw32
src=$sdk/src
deps=$sdk/deps
mkdir -p "$src" "$deps/include" "$deps/lib" "$sdk/bin"

# Qt's win32-g++ mkspec calls ${CROSS_COMPILE}gcc; Debian's default may be the
# win32-thread compiler, which has no std::thread.
for t in gcc g++ ar ranlib windres strip objcopy nm ld; do
    real=/usr/bin/$triple-$t
    [ -x "$real-posix" ] && real=$real-posix
    ln -sf "$real" "$sdk/bin/$triple-$t"
done
export PATH=$sdk/bin:$PATH

sources_ready() {
    apt-get source --help >/dev/null 2>&1 && [ -n "$(apt-cache showsrc zlib 2>/dev/null)" ]
}

if ! sources_ready; then
    log "adding Debian's source archive to apt"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    $sudo tee /etc/apt/sources.list.d/tidewick-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends dpkg-dev
fi

# Fetches a source package's upstream tarball into $src once; a security
# update that the mirror no longer serves falls back to the release's own.
fetch() {
    local pkg=$1 dir=$src/dl-$1
    if ! ls "$dir"/*.orig.tar.* >/dev/null 2>&1; then
        mkdir -p "$dir"
        (cd "$dir" && { apt-get source --download-only "$pkg" >/dev/null 2>&1 ||
            apt-get source --download-only "$pkg/$(. /etc/os-release && echo "$VERSION_CODENAME")" >/dev/null; })
    fi
    ls "$dir"/*.orig.tar.* | grep -v '\.asc$' | head -1
}

# Unpacks a tarball into $src/NAME once.
unpack() {
    local tarball=$1 name=$2
    if [ ! -d "$src/$name" ]; then
        mkdir -p "$src/$name.tmp"
        tar xf "$tarball" -C "$src/$name.tmp" --strip-components=1
        mv "$src/$name.tmp" "$src/$name"
    fi
    echo "$src/$name"
}

done_step() { [ -f "$sdk/.done-$1" ]; }
mark() { touch "$sdk/.done-$1"; }

if ! done_step zlib; then
    log "zlib"
    d=$(unpack "$(fetch zlib)" zlib)
    # The repacked tarball has no win32 makefile; the library is these files.
    (cd "$d" && rm -f ./*.o &&
        $triple-gcc -O2 -c adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c \
            gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c &&
        $triple-ar rcs "$deps/lib/libz.a" ./*.o)
    cp "$d/zlib.h" "$d/zconf.h" "$deps/include/"
    mark zlib
fi

if ! done_step zstd; then
    log "zstd"
    d=$(unpack "$(fetch libzstd)" zstd)
    make -C "$d/lib" CC=$triple-gcc AR=$triple-ar -j"$jobs" libzstd.a >"$sdk/zstd-make.log" 2>&1 ||
        { tail -30 "$sdk/zstd-make.log" >&2; exit 1; }
    cp "$d/lib/libzstd.a" "$deps/lib/"
    cp "$d/lib/zstd.h" "$d/lib/zstd_errors.h" "$d/lib/zdict.h" "$deps/include/"
    mark zstd
fi

if ! done_step curl; then
    log "curl on Schannel"
    d=$(unpack "$(fetch curl)" curl)
    cmake -S "$d" -B "$d/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_PREFIX_PATH="$deps" \
        -DCMAKE_FIND_ROOT_PATH="$deps;/usr/$triple" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON \
        -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF \
        -DCURL_ZLIB=ON -DZLIB_LIBRARY="$deps/lib/libz.a" -DZLIB_INCLUDE_DIR="$deps/include" \
        -DCURL_ZSTD=ON -DZstd_LIBRARY="$deps/lib/libzstd.a" -DZstd_INCLUDE_DIR="$deps/include" \
        -DCURL_BROTLI=OFF -DENABLE_UNICODE=ON >/dev/null
    cmake --build "$d/build" -j"$jobs" >/dev/null
    cmake --install "$d/build" >/dev/null
    mark curl
fi

if ! done_step json; then
    mkdir -p "$deps/include"
    cp -r /usr/include/nlohmann "$deps/include/"
    mkdir -p "$deps/share/cmake"
    cp -r /usr/share/cmake/nlohmann_json "$deps/share/cmake/"
    mark json
fi

qt=$sdk/qt
if ! done_step qtbase; then
    log "qtbase (static); this is the long step"
    d=$(unpack "$(fetch qtbase-opensource-src)" qtbase)
    # Qt's install rules miss files of a build folder inside its sources.
    b=$src/qtbase-build
    if [ ! -f "$b/Makefile" ]; then
        mkdir -p "$b"
        # The repacked tarball has no wintab.h, which only tablet input needs.
        (cd "$b" && "$d/configure" -xplatform win32-g++ -device-option CROSS_COMPILE=$triple- \
            -prefix "$qt" -release -static -static-runtime -opensource -confirm-license \
            -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -no-openssl \
            -no-feature-sql -no-feature-network -no-feature-testlib -no-feature-concurrent \
            -no-feature-printer -no-feature-tabletevent -no-libjpeg \
            -qt-zlib -qt-pcre -qt-libpng -qt-harfbuzz -qt-freetype \
            -qt-doubleconversion -qt-libmd4c -silent >"$sdk/qtbase-configure.log" 2>&1) ||
            { tail -30 "$sdk/qtbase-configure.log" >&2; rm -f "$b/Makefile"; exit 1; }
    fi
    make -C "$b" -j"$jobs" >"$sdk/qtbase-make.log" 2>&1 || { tail -30 "$sdk/qtbase-make.log" >&2; exit 1; }
    make -C "$b" install >"$sdk/qtbase-install.log" 2>&1 || { tail -30 "$sdk/qtbase-install.log" >&2; exit 1; }
    mark qtbase
fi

if ! done_step qtsvg; then
    log "qtsvg (static)"
    d=$(unpack "$(fetch qtsvg-opensource-src)" qtsvg)
    b=$src/qtsvg-build
    mkdir -p "$b"
    (cd "$b" && "$qt/bin/qmake" "$d" >/dev/null && make -j"$jobs" && make install) >"$sdk/qtsvg-make.log" 2>&1 ||
        { tail -30 "$sdk/qtsvg-make.log" >&2; exit 1; }
    mark qtsvg
fi

for f in "$src"/dl-*/*.dsc; do basename "$f"; done >"$sdk/SOURCES"
touch "$sdk/READY"
log "ready"
echo "$sdk"
