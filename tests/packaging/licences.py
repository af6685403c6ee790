#!/usr/bin/env python3
"""The Windows program's licence list against what goes into Tidewick.exe.

scripts/win-sdk-components.txt declares the components; this checks that
win-sdk.sh fetches, bundles and copies in exactly the declared ones, and
that licenses_windows.html has one section for each and nothing more, so a
component added to the SDK without its licence fails here.

    licences.py <source root>
"""

import html
import re
import sys
from pathlib import Path


def declared(table):
    """{section name: set of origins} from the table."""
    components = {}
    for line in table.read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            name, _, origins = line.partition("|")
            if name.strip() in components:
                sys.exit(f"FAIL: {name.strip()!r} is declared twice in {table}")
            components[name.strip()] = set(origins.split())
    return components


def recipe_origins(script):
    """What win-sdk.sh puts in, in the table's spelling."""
    text = script.read_text(encoding="utf-8")
    origins = {"source:" + p for p in re.findall(r"\$\(fetch ([\w.+-]+)\)", text)}
    origins |= {"qt:" + lib for lib in re.findall(r"\s-qt-([\w-]+)", text)}
    origins |= {"headers:" + d for d in re.findall(r"cp -r /usr/include/([\w.-]+)", text)}
    return origins


def sections(document):
    titles = re.findall(r'font-size:18pt; text-decoration: underline;">(.*?)</span>',
                        document.read_text(encoding="utf-8"))
    return [html.unescape(t) for t in titles]


def main():
    root = Path(sys.argv[1])
    table = root / "scripts" / "win-sdk-components.txt"
    components = declared(table)
    failures = []

    in_table = set().union(*components.values()) - {"toolchain"}
    in_recipe = recipe_origins(root / "scripts" / "win-sdk.sh")
    for origin in sorted(in_recipe - in_table):
        failures.append(f"win-sdk.sh puts in {origin}, which {table.name} does not declare")
    for origin in sorted(in_table - in_recipe):
        failures.append(f"{table.name} declares {origin}, which win-sdk.sh does not put in")

    document = root / "src" / "static" / "licenses" / "licenses_windows.html"
    titles = sections(document)
    recipe_failures = len(failures)
    for name in components:
        if name not in titles:
            failures.append(f"{document.name} has no section for {name!r}")
    for title in titles:
        if title not in components:
            failures.append(f"{document.name} has a section for {title!r}, which is not declared")
        elif titles.count(title) > 1:
            failures.append(f"{document.name} has {titles.count(title)} sections for {title!r}")

    for failure in dict.fromkeys(failures):
        print("FAIL:", failure)
    if len(failures) > recipe_failures:
        print("Regenerate it with: python3 tools/licenses/make_licenses.py")
    if failures:
        return 1
    print(f"{len(components)} components, each with its licence section")
    return 0


if __name__ == "__main__":
    sys.exit(main())
