#!/usr/bin/env python3
"""The Windows program's icon file, packaging/windows/Tidewick.ico, which
tools/artwork/make.sh paints with the tray icon: every size Windows asks
for, and at 32 px the tray icon itself.

    icon.py <source root>
"""

import sys
from pathlib import Path

from exe_resources import ICON_SIZES, icons


def main():
    root = Path(sys.argv[1])
    drawn = icons((root / "packaging" / "windows" / "Tidewick.ico").read_bytes())
    tray = (root / "src" / "static" / "images" / "lined_up_32px.png").read_bytes()
    failures = []
    if sorted(drawn) != ICON_SIZES:
        failures.append(f"sizes {sorted(drawn)}, not {ICON_SIZES}")
    if drawn.get(32) != tray:
        failures.append("the 32 px image is not the tray icon; run sh tools/artwork/make.sh")
    if any(not image.startswith(b"\x89PNG") for image in drawn.values()):
        failures.append("an image that is not PNG")
    for failure in failures:
        print("FAIL: Tidewick.ico:", failure)
    if failures:
        return 1
    print(f"Tidewick.ico: the tray icon's artwork at {ICON_SIZES} px")
    return 0


if __name__ == "__main__":
    sys.exit(main())
