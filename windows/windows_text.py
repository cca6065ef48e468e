#!/usr/bin/env python3
"""Copies a text file into the form every Windows editor shows right, Notepad
included: CR LF line ends, and a UTF-8 byte order mark when the text holds a
byte above 0x7F (a plain ASCII text gets none).

    python3 windows_text.py INPUT OUTPUT

The input may have LF or CR LF line ends and may begin with the mark
already. The output is written only when its contents change, so that what
depends on it is not made again for nothing.
"""

import os
import sys

BOM = b"\xef\xbb\xbf"


def windows_text(data):
    if data.startswith(BOM):
        data = data[len(BOM):]
    data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    if any(byte > 0x7F for byte in data):
        data = BOM + data
    return data


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: windows_text.py INPUT OUTPUT\n")
        return 2
    try:
        with open(argv[1], "rb") as f:
            data = windows_text(f.read())
    except OSError as error:
        sys.stderr.write(f"windows_text.py: {argv[1]}: {error.strerror}\n")
        return 1
    try:
        with open(argv[2], "rb") as f:
            if f.read() == data:
                return 0
    except FileNotFoundError:
        os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
