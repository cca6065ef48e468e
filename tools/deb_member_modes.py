#!/usr/bin/env python3
"""Gives the members of a Debian package the modes dpkg-deb gives them.

    deb_member_modes.py PACKAGE.deb

A .deb is an ar archive of three members (debian-binary, control.tar.*,
data.tar.*). cpack writes each member's mode from the file it made for it,
so under the umask 077 they are 0600 where under 022 they are 0644, and
two builds of one commit differ in those bytes alone. This rewrites the
mode of every member to 100644, owner and group to 0, in place; the
contents are left as they are. Anything but an ar archive of such members
is refused, and the file is then left as it was.
"""

import sys

MAGIC = b"!<arch>\n"
HEADER = 60
# Fields of a member header: (offset, width).
OWNER = (28, 6)
GROUP = (34, 6)
MODE = (40, 8)
SIZE = (48, 10)
END = b"`\n"


def field(value, width):
    text = value.encode("ascii")
    return text + b" " * (width - len(text))


def fixed(data):
    """The archive with every member's owner, group and mode set."""
    if not data.startswith(MAGIC):
        raise ValueError("not an ar archive")
    out = bytearray(data)
    names = []
    at = len(MAGIC)
    while at < len(data):
        header = data[at:at + HEADER]
        if len(header) != HEADER or header[58:60] != END:
            raise ValueError(f"no member header at byte {at}")
        names.append(header[:16].rstrip(b" ").decode("ascii", "replace"))
        size = int(header[SIZE[0]:SIZE[0] + SIZE[1]])
        for (offset, width), value in ((OWNER, "0"), (GROUP, "0"),
                                       (MODE, "100644")):
            out[at + offset:at + offset + width] = field(value, width)
        at += HEADER + size + (size & 1)
    if at != len(data):
        raise ValueError("the last member runs past the end")
    if not names or names[0] != "debian-binary":
        raise ValueError(f"not a Debian package: members {names}")
    return bytes(out)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    path = argv[1]
    with open(path, "rb") as f:
        data = f.read()
    try:
        result = fixed(data)
    except ValueError as e:
        sys.stderr.write(f"{path}: {e}\n")
        return 1
    if result != data:
        with open(path, "r+b") as f:
            f.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
