#!/usr/bin/env python3
"""Writes the page: one HTML file from web/mirtalon.html.in, with the style
sheets, the page's scripts, and the worker's text (the module's loader, fflate, the
module and the example timetable in base64, and web/worker.js) put in, and the policy that allows
exactly that style and script by their SHA-256.

  make_page.py OUT TEMPLATE STYLES SCRIPTS WORKER LOADER WASM FFLATE
               LICENSE NOTICES EXAMPLE VERSION

STYLES and SCRIPTS are lists of files separated by commas: each list is put
in as one text, in its order.
"""
import base64
import hashlib
import html
import re
import sys


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def digest(text):
    sha = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(sha).decode("ascii") + "'"


def script_text(text, what):
    # Inside <script> the text ends at "</script", and "<!--" changes how
    # the rest is read: neither may appear in what is put there.
    lowered = text.lower()
    for bad in ("</script", "<!--"):
        if bad in lowered:
            sys.exit(f"make_page: {what} holds {bad!r}")
    return text


def page_notices(text):
    # The notices file holds those of the Windows program first, then those
    # of the page: the page shows its own.
    heading = "Third-party notices for mirtalon.html"
    if heading not in text:
        sys.exit("make_page: the notices of the page are missing")
    return text[text.index(heading):]


def main(argv):
    (out, template, styles, scripts, worker, loader, wasm, fflate, licence,
     notices, example, version) = argv[1:]
    with open(wasm, "rb") as f:
        module = base64.b64encode(f.read()).decode("ascii")
    with open(example, "rb") as f:
        warm_up = base64.b64encode(f.read()).decode("ascii")
    worker_text = script_text(
        read(fflate).strip() + "\n" + read(loader).strip() + "\n" +
        "const MIRTALON_WASM = '" + module + "';\n" +
        "const WARM_UP = '" + warm_up + "';\n" + read(worker), "the worker")
    style_text = "\n".join(read(p) for p in styles.split(","))
    script_body = script_text(
        "\n".join(read(p) for p in scripts.split(",")), "the page's script")
    policy = "; ".join([
        "default-src 'none'",
        "script-src " + digest(script_body) + " 'wasm-unsafe-eval'",
        "style-src " + digest(style_text),
        "worker-src blob:",
    ])
    texts = {
        "POLICY": policy, "VERSION": version,
        "LICENSE": html.escape(read(licence), quote=False),
        "NOTICES": html.escape(page_notices(read(notices)), quote=False),
        "STYLE": style_text, "WORKER": worker_text, "SCRIPT": script_body,
    }
    page = read(template)
    for mark in texts:
        if page.count("@" + mark + "@") != 1:
            sys.exit(f"make_page: {template} must hold @{mark}@ once")
    # One pass over the template: what is put in is not searched for marks.
    page = re.sub("@(" + "|".join(texts) + ")@",
                  lambda m: texts[m.group(1)], page)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main(sys.argv)
