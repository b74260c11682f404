#!/usr/bin/env python3
"""Writes d88cut.html: the page's HTML with its style, the zip library, the
module's loader, its WebAssembly (base64) and the page's script inlined, and
a Content-Security-Policy that allows those two inline blocks by hash and
WebAssembly, and nothing else: no request of any kind leaves the page."""
import argparse
import base64
import hashlib
import pathlib


def digest(text):
    return "sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii")


def guarded(text):
    # Nothing inlined may end the element early.
    if "</script" in text.lower() or "</style" in text.lower():
        raise SystemExit("bundle: an inlined part holds a closing tag")
    return text


def main():
    parser = argparse.ArgumentParser()
    for name in ("source", "module", "wasm", "fflate", "version", "output"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    source = pathlib.Path(args.source)
    read = lambda path: pathlib.Path(path).read_text(encoding="utf-8")
    wasm = base64.b64encode(pathlib.Path(args.wasm).read_bytes()).decode("ascii")
    script = guarded("\n".join([
        read(args.fflate),
        read(args.module),
        'const D88CUT_WASM = "%s";' % wasm,
        'const D88CUT_VERSION = "%s";' % args.version,
        read(source / "page.js"),
    ]))
    style = guarded(read(source / "page.css"))
    policy = "; ".join([
        "default-src 'none'",
        "script-src '%s' 'wasm-unsafe-eval'" % digest(script),
        "style-src '%s'" % digest(style),
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = read(source / "page.html")
    for marker, value in (("@POLICY@", policy), ("@VERSION@", args.version)):
        if marker not in page:
            raise SystemExit("bundle: page.html lacks " + marker)
        page = page.replace(marker, value)
    # Put in last, so that no marker is looked for inside them.
    page = page.replace("<style></style>", "<style>" + style + "</style>", 1)
    page = page.replace("<script></script>", "<script>" + script + "</script>", 1)
    pathlib.Path(args.output).write_text(page, encoding="utf-8", newline="\n")


if __name__ == "__main__":
    main()
