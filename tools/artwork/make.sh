#!/bin/sh
# Paints the images of src/static/images and packaging/windows/Tidewick.ico.
d=$(cd "$(dirname "$0")" && pwd) && cmake -S "$d" -B /tmp/tw-artwork -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build /tmp/tw-artwork -j2 && QT_QPA_PLATFORM=offscreen /tmp/tw-artwork/artwork "$d/../../src/static/images" "$d/../../packaging/windows/Tidewick.ico"
