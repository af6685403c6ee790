#!/usr/bin/env python3
"""Tidewick.exe's resources, read back from the built file with wrestool
(icoutils): one icon, packaging/windows/Tidewick.ico; one version
resource, the project's version and names and not a library's; one
application manifest for Windows 10 and 11, common controls 6, the DPI
awareness the program runs with, and no elevation.

    exe_resources.py <Tidewick.exe> <source root>

Skipped (77) where no exe was built.
"""

import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

ICON_SIZES = [16, 24, 32, 48, 256]
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def wrestool(exe, *args):
    return subprocess.run(["wrestool", *args, str(exe)], capture_output=True, check=True).stdout


def icons(data):
    """{size: image bytes} of an .ico file."""
    _, kind, count = struct.unpack_from("<HHH", data)
    if kind != 1:
        raise ValueError("not an icon file")
    entries = {}
    for i in range(count):
        width, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        entries[width or 256] = data[offset:offset + size]
    return entries


def version_nodes(data, offset=0):
    """(key, value bytes, children) of a VS_VERSIONINFO tree's node."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[at:at + value_size]
    at = (at + value_size + 3) & ~3
    children = []
    while at < end:
        child = version_nodes(data, at)
        children.append(child)
        at = (at + child[3] + 3) & ~3
    return key, value, children, length


def version_resource(data):
    key, fixed, children, _ = version_nodes(data)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise ValueError("not a VS_VERSIONINFO")
    ms, ls, pms, pls = struct.unpack_from("<IIII", fixed, 8)
    split = lambda hi, lo: f"{hi >> 16}.{hi & 0xffff}.{lo >> 16}.{lo & 0xffff}"
    strings = {}
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[2]:
                for name, value, _, _ in table[2]:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return split(ms, ls), split(pms, pls), strings


def manifest_settings(data):
    tree = ET.fromstring(data)
    found = {}
    for element in tree.iter():
        tag = element.tag.split("}")[-1]
        if tag == "supportedOS":
            found.setdefault("supportedOS", []).append(element.get("Id"))
        elif tag == "assemblyIdentity" and element.get("name") == "Microsoft.Windows.Common-Controls":
            found["common controls"] = element.get("version")
        elif tag in ("dpiAware", "dpiAwareness"):
            found[tag] = (element.text or "").strip()
        elif tag == "requestedExecutionLevel":
            found["level"] = element.get("level")
    return found


def main():
    exe, root = Path(sys.argv[1]) if sys.argv[1] else None, Path(sys.argv[2])
    if not exe or not exe.is_file():
        print("SKIPPED: no Tidewick.exe, since no Windows SDK was found;"
              " bash scripts/build-windows.sh builds one")
        return 77
    if not shutil.which("wrestool"):
        print("FAIL: no wrestool; bash scripts/setup.sh installs icoutils")
        return 1
    version = re.search(r"^project\(Tidewick VERSION ([0-9.]+)",
                        (root / "CMakeLists.txt").read_text(encoding="utf-8"), re.M).group(1)

    listed = re.findall(r"--type=(\d+) --name=(\S+)", wrestool(exe, "-l").decode())
    count = lambda kind: sum(1 for t, _ in listed if int(t) == kind)
    check(count(RT_GROUP_ICON) == 1, f"{count(RT_GROUP_ICON)} icons, not one")
    check(count(RT_VERSION) == 1, f"{count(RT_VERSION)} version resources, not one")
    check((str(RT_MANIFEST), "1") in listed and count(RT_MANIFEST) == 1,
          "no application manifest of number 1, or more than one")

    if count(RT_GROUP_ICON):
        shown = icons(wrestool(exe, "-x", f"--type={RT_GROUP_ICON}"))
        drawn = icons((root / "packaging" / "windows" / "Tidewick.ico").read_bytes())
        check(sorted(shown) == ICON_SIZES, f"icon sizes {sorted(shown)}, not {ICON_SIZES}")
        # icon.py holds that file to the tray icon's artwork.
        check(shown == drawn, "the icon is not packaging/windows/Tidewick.ico")

    if count(RT_VERSION):
        file_version, product_version, strings = version_resource(
            wrestool(exe, "-x", "--raw", f"--type={RT_VERSION}"))
        expected = {"FileVersion": version, "ProductVersion": version,
                    "ProductName": "Tidewick", "OriginalFilename": "Tidewick.exe"}
        check(file_version == version, f"file version {file_version}, not {version}")
        check(product_version == version, f"product version {product_version}, not {version}")
        for name, value in expected.items():
            check(strings.get(name) == value, f"{name} {strings.get(name)!r}, not {value!r}")
        for name in ("FileDescription", "LegalCopyright"):
            check(bool(strings.get(name)), f"no {name}")

    if count(RT_MANIFEST):
        settings = manifest_settings(wrestool(exe, "-x", "--raw", f"--type={RT_MANIFEST}"))
        expected = {
            # Windows 10 and 11 share one identifier.
            "supportedOS": ["{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"],
            "common controls": "6.0.0.0",
            # Qt's Windows platform plugin makes the process per-monitor aware.
            "dpiAware": "true/pm",
            "dpiAwareness": "PerMonitor",
            "level": "asInvoker",
        }
        for name, value in expected.items():
            check(settings.get(name) == value, f"manifest: {name} {settings.get(name)!r}, not {value!r}")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"{exe.name}: icon at {ICON_SIZES} px, version {version}, manifest as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
