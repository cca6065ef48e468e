#!/usr/bin/env python3
"""Writes CHANGELOG.md as a changelog in Debian's format.

    debian_changelog.py CHANGELOG.md PACKAGE VERSION MAINTAINER

Every "## VERSION (YYYY-MM-DD)" section becomes one entry, newest first as
in CHANGELOG.md, dated the day in its heading at 12:00 UTC (versions of one
day an hour apart, in their order, so that each entry is newer than the one
before it); the newest must be VERSION, the one being packaged. A "## Unreleased" section above them (the changes
made since that release) is left out, as are comments (<!-- ... -->). Its paragraphs and list items become "  * " items; a
"### Heading" becomes an item of its own, "  * Heading:", with the list
under it as "    - " items. Markdown's ** marks are dropped, `code` is put
in double quotes, and the text is wrapped before column 80. The result goes to standard
output.
"""

import calendar
import re
import sys
import textwrap
import time

WIDTH = 79
DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun",
          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
HEADING = re.compile(r"## (\d+\.\d+\.\d+) \((\d{4}-\d{2}-\d{2})\)$")
UNRELEASED = "## Unreleased"


def rfc5322(epoch):
    """The date of a changelog trailer, in UTC, whatever the locale."""
    t = time.gmtime(epoch)
    return "%s, %02d %s %04d %02d:%02d:%02d +0000" % (
        DAYS[t.tm_wday], t.tm_mday, MONTHS[t.tm_mon - 1], t.tm_year,
        t.tm_hour, t.tm_min, t.tm_sec)


def plain(text):
    """Markdown inline marks dropped, runs of spaces made one."""
    text = re.sub(r"`([^`]*)`", r'"\1"', text.replace("**", ""))
    return " ".join(text.split())


def item(text, bullet, indent):
    """One item wrapped before column 80."""
    lines = textwrap.wrap(plain(text), width=WIDTH,
                          initial_indent=indent + bullet + " ",
                          subsequent_indent=indent + "  ",
                          break_long_words=False, break_on_hyphens=False)
    for line in lines:
        if len(line) > WIDTH:
            sys.exit("debian_changelog.py: a word too long to wrap: " + line)
    return lines


def blocks(lines):
    """The section's blocks: ("heading", text), ("item", text) for a list
    item and ("para", text) for a paragraph, in order."""
    out = []
    current = None
    for line in lines:
        if not line.strip():
            current = None
        elif line.startswith("### "):
            out.append(["heading", line[4:].strip()])
            current = None
        elif line.startswith("- "):
            current = ["item", line[2:]]
            out.append(current)
        elif line.startswith("#"):
            sys.exit("debian_changelog.py: unexpected heading: " + line)
        elif current is not None:
            current[1] += " " + line.strip()
        else:
            current = ["para", line.strip()]
            out.append(current)
    return out


def entry(package, version, lines, maintainer, date):
    out = ["%s (%s) unstable; urgency=medium" % (package, version), ""]
    in_heading = False
    for kind, text in blocks(lines):
        if kind == "heading":
            out += item(text + ":", "*", "  ")
            in_heading = True
        elif kind == "item" and in_heading:
            out += item(text, "-", "    ")
        else:
            out += item(text, "*", "  ")
            in_heading = False
    if len(out) == 2:
        sys.exit("debian_changelog.py: version %s has no changes" % version)
    out += ["", " -- %s  %s" % (maintainer, date), ""]
    return out


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    path, package, version, maintainer = sys.argv[1:]
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"<!--.*?-->", "", f.read(), flags=re.DOTALL)
    sections = []
    unreleased = False
    for line in text.splitlines():
        match = HEADING.match(line)
        if match:
            sections.append((match.group(1), match.group(2), []))
        elif line.rstrip() == UNRELEASED and not sections and not unreleased:
            unreleased = True
        elif line.startswith("## "):
            sys.exit("debian_changelog.py: a heading must read '## X.Y.Z "
                     "(YYYY-MM-DD)', or '## Unreleased' above them all: "
                     + line)
        elif sections:
            sections[-1][2].append(line)
    if not sections:
        sys.exit("debian_changelog.py: no version in " + path)
    if sections[0][0] != version:
        sys.exit("debian_changelog.py: %s begins with version %s, not %s"
                 % (path, sections[0][0], version))
    out = []
    for index, (version, day, lines) in enumerate(sections):
        older = [other[1] for other in sections[index + 1:]]
        if any(other > day for other in older):
            sys.exit("debian_changelog.py: %s is dated before an older "
                     "version" % version)
        date = rfc5322(calendar.timegm(time.strptime(day, "%Y-%m-%d"))
                       + (12 + older.count(day)) * 3600)
        out += entry(package, version, lines, maintainer, date)
    sys.stdout.write("\n".join(out[:-1]) + "\n")


if __name__ == "__main__":
    main()
