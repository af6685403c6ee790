#!/usr/bin/env python3
"""The package manifests that scripts/package-manifests.sh writes for a zip,
against the published winget 1.12.0 and Scoop schemas, and their hashes,
addresses and paths against that zip.

    manifests.py <source root> <work folder>

Skipped (77) where the schemas folder, ../shared/schemas beside the source
root, is missing.
"""

import hashlib
import json
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

WINGET = {  # manifest file -> schema
    "Tidewick.Tidewick.yaml": "manifest.version.1.12.0.json",
    "Tidewick.Tidewick.installer.yaml": "manifest.installer.1.12.0.json",
    "Tidewick.Tidewick.locale.en-US.yaml": "manifest.defaultLocale.1.12.0.json",
}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def make_zip(work, name):
    """A zip laid out as scripts/build-windows.sh lays it out."""
    path = work / f"{name}.zip"
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(f"{name}/Tidewick.exe", b"MZ" + bytes(range(256)))
        z.writestr(f"{name}/README.txt", "read me\r\n")
    return path


def validate(manifest, schema, load):
    import jsonschema
    validator = jsonschema.Draft7Validator(json.loads(schema.read_text(encoding="utf-8")),
                                           format_checker=jsonschema.FormatChecker())
    document = load(manifest.read_text(encoding="utf-8"))
    for error in validator.iter_errors(document):
        where = "/".join(str(p) for p in error.absolute_path) or "(top)"
        failures.append(f"{manifest.name}: {where}: {error.message}")
    return document


def main():
    root, work = Path(sys.argv[1]).resolve(), Path(sys.argv[2])
    schemas = root.parent / "shared" / "schemas"
    if not schemas.is_dir():
        print(f"SKIPPED: no package manifest schemas at {schemas}")
        return 77
    try:
        import jsonschema  # noqa: F401
        import yaml
    except ImportError as e:
        print(f"FAIL: {e}; bash scripts/setup.sh installs python3-jsonschema and python3-yaml")
        return 1

    version = re.search(r"^project\(Tidewick VERSION ([0-9.]+)",
                        (root / "CMakeLists.txt").read_text(encoding="utf-8"), re.M).group(1)
    name = f"Tidewick-{version}-win64"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    script = root / "scripts" / "package-manifests.sh"

    # A zip of another version is refused, and nothing is written for it.
    stray = make_zip(work, "Tidewick-0.0.0.1-win64")
    run = subprocess.run(["bash", str(script), str(stray)], capture_output=True, text=True)
    check(run.returncode != 0 and "is not" in run.stderr,
          f"a zip of another version was not refused: {run.returncode} {run.stderr!r}")
    check(not (work / "winget").exists() and not (work / "tidewick.json").exists(),
          "manifests were written for a zip of another version")
    stray.unlink()

    archive = make_zip(work, name)
    run = subprocess.run(["bash", str(script), str(archive)], capture_output=True, text=True)
    if run.returncode != 0:
        print(f"FAIL: package-manifests.sh: {run.returncode} {run.stderr}")
        return 1
    sha256 = hashlib.sha256(archive.read_bytes()).hexdigest()
    members = set(zipfile.ZipFile(archive).namelist())
    url = f"https://github.com/tidewick/tidewick/releases/download/v{version}/{name}.zip"

    winget = {}
    for manifest, schema in WINGET.items():
        winget[manifest] = validate(work / "winget" / manifest,
                                    schemas / "winget-1.12.0" / schema, yaml.safe_load)
    for manifest, document in winget.items():
        check(document.get("PackageIdentifier") == "Tidewick.Tidewick",
              f"{manifest}: identifier {document.get('PackageIdentifier')!r}")
        check(str(document.get("PackageVersion")) == version,
              f"{manifest}: version {document.get('PackageVersion')!r}, not {version}")
        check(document.get("ManifestVersion") == "1.12.0", f"{manifest}: ManifestVersion")
    installer = winget["Tidewick.Tidewick.installer.yaml"]
    check(installer.get("InstallerType") == "zip", "installer: not a zip")
    check(installer.get("NestedInstallerType") == "portable", "installer: not a portable")
    nested = installer.get("NestedInstallerFiles") or [{}]
    check(nested[0].get("RelativeFilePath", "").replace("\\", "/") == f"{name}/Tidewick.exe"
          and f"{name}/Tidewick.exe" in members,
          f"installer: nested file {nested[0].get('RelativeFilePath')!r} is not the zip's exe")
    check(nested[0].get("PortableCommandAlias") == "tidewick", "installer: command alias")
    for entry in installer.get("Installers", []):
        check(str(entry.get("InstallerSha256", "")).lower() == sha256,
              f"installer: SHA-256 {entry.get('InstallerSha256')} is not the zip's {sha256}")
        check(entry.get("InstallerUrl") == url, f"installer: address {entry.get('InstallerUrl')}")
    notes = winget["Tidewick.Tidewick.locale.en-US.yaml"].get("ReleaseNotes", "")
    check("temp\\user_data.ini" in notes and "%APPDATA%\\Tidewick\\last_user_data.ini" in notes,
          "release notes: where the settings and their copy are")

    scoop = validate(work / "tidewick.json", schemas / "scoop" / "schema.json", json.loads)
    arch = scoop.get("architecture", {}).get("64bit", {})
    check(scoop.get("version") == version, f"scoop: version {scoop.get('version')!r}")
    check(arch.get("hash") == sha256, f"scoop: SHA-256 {arch.get('hash')} is not the zip's {sha256}")
    check(arch.get("url") == url, f"scoop: address {arch.get('url')}")
    check(f"{arch.get('extract_dir')}/{scoop['bin'][0][0]}" in members,
          "scoop: bin is not the zip's exe")
    check(["Tidewick.exe", "Tidewick"] in scoop.get("shortcuts", []), "scoop: Start menu entry")
    check(scoop.get("persist") == "temp", "scoop: the settings folder is not kept")
    check(scoop.get("checkver") == {"github": "https://github.com/tidewick/tidewick"},
          "scoop: checkver")
    update = scoop.get("autoupdate", {}).get("architecture", {}).get("64bit", {})
    check(update.get("url", "").replace("$version", version) == url
          and update.get("extract_dir", "").replace("$version", version) == name,
          f"scoop: autoupdate {update}")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"winget and Scoop manifests of {name}.zip valid, SHA-256 {sha256}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
