#!/usr/bin/env python3
"""The Windows zip that scripts/build-windows.sh packed, where there is one:
the exe, the Windows licence list as LICENSES.html, a read-me with Windows
line ends that says where the program's and Qt's sources are, and the
manifests beside the zip naming its SHA-256.

    zip_contents.py <zip> <source root>

Skipped (77) where no zip was packed.
"""

import hashlib
import json
import re
import sys
import zipfile
from pathlib import Path

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def main():
    archive, root = Path(sys.argv[1]), Path(sys.argv[2])
    if not archive.is_file():
        print(f"SKIPPED: no {archive.name}; bash scripts/build-windows.sh packs it")
        return 77
    name = archive.name[:-len(".zip")]
    files = zipfile.ZipFile(archive)
    members = set(files.namelist())
    for member in ("Tidewick.exe", "LICENSES.html", "README.txt"):
        check(f"{name}/{member}" in members, f"no {name}/{member}")
    if failures:
        print("FAIL:", "; ".join(failures))
        return 1

    licences = root / "src" / "static" / "licenses" / "licenses_windows.html"
    check(files.read(f"{name}/LICENSES.html") == licences.read_bytes(),
          "LICENSES.html is not the Windows licence list")

    readme = files.read(f"{name}/README.txt").decode("utf-8")
    check(readme.count("\n") > 0 and readme.count("\n") == readme.count("\r\n"),
          "README.txt has line ends without a carriage return")
    for needed in ("https://github.com/tidewick/tidewick", "qtbase-opensource-src ",
                   "qtsvg-opensource-src ", "LGPL", "scripts/build-windows.sh"):
        check(needed in readme, f"README.txt does not name {needed.strip()!r}")

    sha256 = hashlib.sha256(archive.read_bytes()).hexdigest()
    winget = archive.parent / "winget" / "Tidewick.Tidewick.installer.yaml"
    if not winget.is_file() or not (archive.parent / "tidewick.json").is_file():
        print("FAIL: no manifests beside the zip; bash scripts/package-manifests.sh writes them")
        return 1
    installer = winget.read_text()
    check(re.search(rf"InstallerSha256: {sha256}$", installer, re.I | re.M) is not None,
          "the winget installer manifest names another SHA-256")
    scoop = json.loads((archive.parent / "tidewick.json").read_text())
    check(scoop["architecture"]["64bit"]["hash"] == sha256,
          "the Scoop manifest names another SHA-256")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"{archive.name}: exe, licences, read-me and manifests as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
