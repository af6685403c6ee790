#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tidewick
# need. Does nothing when they are all present.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5svg5-dev qt5-qmake
  # libcurl on OpenSSL: on GnuTLS it parses the whole CA bundle again for
  # every connection, megabytes more once it fetches over HTTPS
  # (bench/memory_ratio.cpp).
  libcurl4-openssl-dev nlohmann-json3-dev libx11-dev
  doctest-dev libssl-dev zlib1g-dev libbrotli-dev libzstd-dev
  g++-mingw-w64-x86-64-posix wine64 wine
  xvfb xauth xdotool imagemagick x11-apps
  fonts-noto-cjk python3 curl
  clang libclang-rt-14-dev openbox x11-utils zip
  tint2 x11-xserver-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
