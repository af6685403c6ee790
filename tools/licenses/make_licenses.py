#!/usr/bin/env python3
"""Writes the licence document that the licence dialog shows.

Regenerate after a library is added or dropped, or after the Debian
packages below were upgraded (on Debian 12 with the build dependencies
installed):

    python3 tools/licenses/make_licenses.py

and commit src/static/licenses/licenses.html. The texts come from the
machine's Debian packages: the "Files: *" copyright holders and the licence
paragraphs of /usr/share/doc/<package>/copyright, and the full texts in
/usr/share/common-licenses. zstd is the exception: Debian's copyright file
carries another project's BSD text under "BSD-3-clause", so zstd-LICENSE
beside this script is zstd's own LICENSE file.
"""

import html
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
OUTPUT = HERE.parents[1] / "src" / "static" / "licenses" / "licenses.html"
DOC = Path("/usr/share/doc")
COMMON = Path("/usr/share/common-licenses")

RULE = "-" * 105
MARGINS = ("margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px;"
           " -qt-block-indent:0; text-indent:0px;")
FIRST_BODY = "font-family:'Courier New'; color:#000000;"
OTHER_BODY = ("font-family:'Courier New'; font-size:12px; color:#1f2328;"
              " background-color:#ffffff;")


def paragraphs(package):
    """The paragraphs of a machine-readable copyright file, as lists of
    (field, value lines) in file order."""
    text = (DOC / package / "copyright").read_text(encoding="utf-8")
    result = []
    for block in text.split("\n\n"):
        fields = []
        for line in block.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0] in " \t":
                fields[-1][1].append(line)
            else:
                name, _, value = line.partition(":")
                fields.append((name, [value.strip()] if value.strip() else []))
        if fields:
            result.append(fields)
    return result


def copyright_holders(package):
    for fields in paragraphs(package):
        values = dict(fields)
        if values.get("Files", [""])[0].split()[:1] == ["*"]:
            return ["Copyright (c) " + line.strip() for line in values["Copyright"]]
    sys.exit(f"{package}: no 'Files: *' paragraph")


def license_paragraph(package, name):
    for fields in paragraphs(package):
        if fields[0][0] == "License" and fields[0][1][:1] == [name] and len(fields) == 1:
            # The first line is the name; the body lines are indented by one
            # blank and "." stands for an empty line.
            body = [line[1:].rstrip() for line in fields[0][1][1:]]
            return ["" if line == "." else line for line in body]
    sys.exit(f"{package}: no stand-alone 'License: {name}' paragraph")


def text_file(path):
    lines = [line.rstrip() for line in path.read_text(encoding="utf-8").splitlines()]
    while lines and not lines[0]:
        lines.pop(0)
    while lines and not lines[-1]:
        lines.pop()
    return lines


def joined(*parts):
    lines = list(parts[0])
    for part in parts[1:]:
        lines += [""] + part
    return lines


# The libraries the program links, and those libcurl brings with it into a
# shipped program. LGPL-3 builds on the GPL-3 and asks for both texts.
COMPONENTS = [
    ("Qt 5", lambda: joined(copyright_holders("libqt5core5a"), text_file(COMMON / "LGPL-3"),
                            text_file(COMMON / "GPL-3"))),
    ("libcurl", lambda: joined(copyright_holders("libcurl4"),
                               license_paragraph("libcurl4", "curl"))),
    ("nlohmann/json", lambda: joined(copyright_holders("nlohmann-json3-dev"),
                                     license_paragraph("nlohmann-json3-dev", "Expat"))),
    ("OpenSSL 3", lambda: joined(copyright_holders("libssl3"), text_file(COMMON / "Apache-2.0"))),
    ("zlib", lambda: joined(copyright_holders("zlib1g"), license_paragraph("zlib1g", "Zlib"))),
    ("brotli", lambda: joined(copyright_holders("libbrotli1"),
                              license_paragraph("libbrotli1", "MIT"))),
    ("zstd", lambda: text_file(HERE / "zstd-LICENSE")),
]


def paragraph(content, span_style=None):
    if not content:
        return f'<p style="-qt-paragraph-type:empty; {MARGINS}"><br /></p>'
    text = html.escape(content, quote=False)
    if span_style:
        text = f'<span style=" {span_style}">{text}</span>'
    return f'<p style=" {MARGINS}">{text}</p>'


def document():
    out = [
        '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN"'
        ' "http://www.w3.org/TR/REC-html40/strict.dtd">',
        '<html><head><meta name="qrichtext" content="1" />'
        '<meta charset="utf-8" /><style type="text/css">',
        "p, li { white-space: pre-wrap; }",
        "</style></head><body style=\" font-family:'SimSun'; font-size:9pt;"
        ' font-weight:400; font-style:normal;">',
    ]
    for index, (name, text) in enumerate(COMPONENTS):
        if index:
            out += [paragraph(""), paragraph("")]
        out.append(paragraph(name, "font-size:18pt; text-decoration: underline;"))
        out += [paragraph(""), paragraph(RULE)]
        style = FIRST_BODY if index == 0 else OTHER_BODY
        out += [paragraph(line, style) for line in text()]
    out += [paragraph(""), paragraph(RULE), "</body></html>", ""]
    return "\n".join(out)


if __name__ == "__main__":
    OUTPUT.write_text(document(), encoding="utf-8")
    print(f"wrote {OUTPUT}")
