#!/usr/bin/env python3
"""Writes the page: one HTML file from web/mirtalon.html.in, with the style
sheets, the page's scripts, and the worker's text (the module's loader, fflate, the
module and the example timetable in base64, and web/worker.js) put in, and the policy that allows
exactly that style and script by their SHA-256.

  make_page.py OUT TEMPLATE STYLES WORKER LOADER WASM FFLATE
               LICENSE NOTICES EXAMPLE VERSION SCRIPT...

STYLES is a list of style sheets separated by commas, put in as one text;
the page's scripts are put in one after another, in the order given.
"""
import base64
import hashlib
import html
import re
import sys


# A blue square with a white arrow, the page's icon.
ICON = ("data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' "
        "viewBox='0 0 16 16'%3E%3Crect width='16' height='16' rx='3' "
        "fill='%231d5fa8'/%3E%3Cpath d='M3 8h8M8 4l4 4-4 4' stroke='white' "
        "stroke-width='2' fill='none'/%3E%3C/svg%3E")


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
    (out, template, styles, worker, loader, wasm, fflate, licence,
     notices, example, version) = argv[1:12]
    scripts = argv[12:]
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
        "\n".join(read(script) for script in scripts), "the page's script")
    policy = "; ".join([
        "default-src 'none'",
        "script-src " + digest(script_body) + " 'wasm-unsafe-eval'",
        "style-src " + digest(style_text),
        # The page's icon, which is in it: else a browser asks the server
        # for one.
        "img-src data:",
        "worker-src blob:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    texts = {
        "ICON": ICON, "POLICY": policy, "VERSION": version,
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
