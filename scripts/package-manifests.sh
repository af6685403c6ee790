#!/usr/bin/env bash
# Writes the package manifests of the Windows zip beside it, from the
# project's version and the zip's SHA-256: winget's (winget/, three files)
# and Scoop's (tidewick.json). The zip is the release asset they point to.
#
#   bash scripts/package-manifests.sh [zip]   (default dist/Tidewick-<version>-win64.zip)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(Tidewick VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=Tidewick-$version-win64
zip=${1:-$root/dist/$name.zip}

if [[ ! -f "$zip" ]]; then
    echo "package-manifests: no $zip; bash scripts/build-windows.sh makes it" >&2
    exit 1
fi
if [[ $(basename "$zip") != "$name.zip" ]]; then
    echo "package-manifests: $zip is not $name.zip, the zip of version $version" >&2
    exit 1
fi
if ! unzip -Z1 "$zip" | grep -x "$name/Tidewick.exe" >/dev/null; then
    echo "package-manifests: $zip holds no $name/Tidewick.exe" >&2
    exit 1
fi

out=$(cd "$(dirname "$zip")" && pwd)
sha256=$(sha256sum "$zip" | cut -d' ' -f1)
repo=https://github.com/tidewick/tidewick
url=$repo/releases/download/v$version/$name.zip
id=Tidewick.Tidewick
header="# Made by scripts/package-manifests.sh from Tidewick $version.
# yaml-language-server: \$schema=https://aka.ms/winget-manifest"
mkdir -p "$out/winget"

cat >"$out/winget/$id.yaml" <<EOF
$header.version.1.12.0.schema.json
PackageIdentifier: $id
PackageVersion: $version
DefaultLocale: en-US
ManifestType: version
ManifestVersion: 1.12.0
EOF

cat >"$out/winget/$id.installer.yaml" <<EOF
$header.installer.1.12.0.schema.json
PackageIdentifier: $id
PackageVersion: $version
MinimumOSVersion: 10.0.0.0
InstallerType: zip
NestedInstallerType: portable
NestedInstallerFiles:
  - RelativeFilePath: $name\\Tidewick.exe
    PortableCommandAlias: tidewick
Installers:
  - Architecture: x64
    InstallerUrl: $url
    InstallerSha256: ${sha256^^}
ManifestType: installer
ManifestVersion: 1.12.0
EOF

cat >"$out/winget/$id.locale.en-US.yaml" <<EOF
$header.defaultLocale.1.12.0.schema.json
PackageIdentifier: $id
PackageVersion: $version
PackageLocale: en-US
Publisher: Tidewick
PublisherUrl: https://github.com/tidewick
PackageName: Tidewick
PackageUrl: $repo
License: GPL-3.0
LicenseUrl: https://www.gnu.org/licenses/gpl-3.0.html
ShortDescription: Live stock and futures quotes in the Windows taskbar.
Description: |-
  Tidewick shows up to four stock codes and four futures codes inside the
  Windows taskbar, each price over its percent change, with price alerts and
  global hotkeys. One self-contained program; no installer, no service.
Moniker: tidewick
Tags:
  - stocks
  - futures
  - quotes
  - ticker
  - taskbar
ReleaseNotes: |-
  Settings live in temp\\user_data.ini beside Tidewick.exe, or in
  %APPDATA%\\Tidewick\\temp\\user_data.ini when that folder cannot be
  written. After every save Tidewick keeps a copy in
  %APPDATA%\\Tidewick\\last_user_data.ini: when this version starts for the
  first time without settings of its own (an upgrade into a new folder), it
  offers your last settings back.
ReleaseNotesUrl: $repo/releases/tag/v$version
ManifestType: defaultLocale
ManifestVersion: 1.12.0
EOF

# Scoop keeps temp\ (the settings) in its persist folder across updates.
cat >"$out/tidewick.json" <<EOF
{
    "version": "$version",
    "description": "Live stock and futures quotes in the Windows taskbar.",
    "homepage": "$repo",
    "license": {
        "identifier": "GPL-3.0-only",
        "url": "https://www.gnu.org/licenses/gpl-3.0.html"
    },
    "architecture": {
        "64bit": {
            "url": "$url",
            "hash": "$sha256",
            "extract_dir": "$name"
        }
    },
    "bin": [["Tidewick.exe", "tidewick"]],
    "shortcuts": [["Tidewick.exe", "Tidewick"]],
    "persist": "temp",
    "checkver": {
        "github": "$repo"
    },
    "autoupdate": {
        "architecture": {
            "64bit": {
                "url": "$repo/releases/download/v\$version/Tidewick-\$version-win64.zip",
                "extract_dir": "Tidewick-\$version-win64"
            }
        }
    }
}
EOF

echo "$out/winget"
echo "$out/tidewick.json"
