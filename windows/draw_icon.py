#!/usr/bin/env python3
"""Draws the icon of mirtalon.exe: a white timetable sheet with ruled lines
and a red train running across it.

    python3 draw_icon.py OUTPUT.ico [PNG_FOLDER]

Each of the eight sizes Windows asks for (16, 20, 24, 32, 40, 48, 64 and 256
pixels: 20, 40 and 64 for displays scaled to 125, 150 and 200 %) has a layout
of its own, laid on whole pixels so that small sizes stay sharp and
leave out what they have no room for. The images are 32-bit PNG images, which
Windows reads inside an ICO file. Only the standard library is used: zlib and
struct write the PNG images and the ICO file. With PNG_FOLDER, each size is
also written there as icon-N.png, to be looked at.
"""

import math
import os
import struct
import sys
import zlib

SHEET = (255, 255, 255)
SHEET_EDGE = (64, 74, 90)
FOLD = (208, 216, 226)
HEADING = (44, 78, 130)
RULE = (128, 154, 186)
TRAIN = (212, 30, 38)
TRAIN_EDGE = (112, 10, 18)
WINDOW = (214, 236, 252)
STRIPE = (255, 255, 255)
UNDERFRAME = (46, 46, 52)
SHADOW = (0, 0, 0)

# One layout per size, in pixels from the top left corner. A box is
# (left, top, right, bottom); edges on whole numbers fall between pixels.
#   sheet: the page's box, its corner radius, its edge's width, and the
#     size of its folded corner (0: none);
#   heading: (left, top, right) of the title bar, heading_width high;
#   rules: (top, left, right) of each ruled line, rule_width thick;
#   column: (left, top, bottom) of the line between times and names;
#   train: the body's box, how far its front slopes back at the roof
#     (nose) and its edge's width; windows: (left, right) of each, between
#     window_rows (top, bottom); windscreen: its corners; stripe,
#     underframe: boxes; wheels: (x, y, radius);
#   shadow: (right, down, blur) of the page's shadow.
LAYOUTS = {
    16: {
        "sheet": (3, 0, 13, 8), "sheet_radius": 0, "edge": 1, "fold": 0,
        "heading": None,
        "rules": [(2, 5, 11), (4, 5, 11)], "rule_width": 1,
        "column": None,
        "train": (0, 6, 16, 12), "nose": 3, "train_edge": 1,
        "windows": [(2, 4), (6, 8), (10, 12)], "window_rows": (8, 10),
        "windscreen": None, "stripe": None,
        "underframe": None,
        "wheels": [(3, 13, 1.2), (6, 13, 1.2), (10, 13, 1.2), (13, 13, 1.2)],
    },
    20: {
        "sheet": (3, 0, 17, 17), "sheet_radius": 0, "edge": 1, "fold": 3,
        "heading": (5, 3, 11), "heading_width": 2,
        "rules": [(7, 5, 15), (9, 5, 15)], "rule_width": 1,
        "column": None,
        "train": (0, 11, 20, 17), "nose": 3, "train_edge": 1,
        "windows": [(2, 4), (6, 8), (10, 12)], "window_rows": (13, 15),
        "windscreen": [(14, 13), (16, 13), (17, 15), (14, 15)],
        "stripe": None,
        "underframe": None,
        "wheels": [(4, 18, 1.2), (7, 18, 1.2), (13, 18, 1.2), (16, 18, 1.2)],
    },
    24: {
        "sheet": (3, 0, 21, 20), "sheet_radius": 0, "edge": 1, "fold": 4,
        "heading": (5, 4, 13), "heading_width": 2,
        "rules": [(8, 5, 18), (11, 5, 18)], "rule_width": 1,
        "column": None,
        "train": (0, 13, 24, 20), "nose": 3, "train_edge": 1,
        "windows": [(3, 5), (7, 9), (11, 13), (15, 17)],
        "window_rows": (15, 17),
        "windscreen": None, "stripe": None,
        "underframe": (2, 20, 21, 21),
        "wheels": [(5, 22, 1.2), (8, 22, 1.2), (15, 22, 1.2), (18, 22, 1.2)],
    },
    32: {
        "sheet": (4, 0, 28, 32), "sheet_radius": 1, "edge": 1, "fold": 6,
        "heading": (7, 5, 18), "heading_width": 2,
        "rules": [(11, 7, 24), (14, 7, 24)], "rule_width": 1,
        "column": (12, 10, 17),
        "train": (0, 17, 32, 26), "nose": 4, "train_edge": 1,
        "windows": [(3, 6), (8, 11), (13, 16), (18, 21)],
        "window_rows": (19, 22),
        "windscreen": [(23, 19), (26, 19), (28, 22), (23, 22)],
        "stripe": None,
        "underframe": (3, 26, 27, 27),
        "wheels": [(6, 27, 1.3), (10, 27, 1.3), (22, 27, 1.3), (26, 27, 1.3)],
    },
    48: {
        "sheet": (7, 1, 41, 47), "sheet_radius": 2, "edge": 2, "fold": 9,
        "heading": (11, 7, 28), "heading_width": 3,
        "rules": [(15, 11, 36), (19, 11, 36)], "rule_width": 1,
        "column": (18, 13, 23),
        "train": (0, 24, 48, 38), "nose": 6, "train_edge": 1,
        "windows": [(4, 8), (11, 15), (18, 22), (25, 29)],
        "window_rows": (27, 32),
        "windscreen": [(33, 27), (39, 27), (41, 32), (33, 32)],
        "stripe": (1, 34, 44, 35),
        "underframe": (4, 38, 42, 39),
        "wheels": [(8, 39.5, 2.5), (14, 39.5, 2.5), (32, 39.5, 2.5),
                   (38, 39.5, 2.5)],
    },
    40: {
        "sheet": (6, 1, 34, 39), "sheet_radius": 1, "edge": 1, "fold": 7,
        "heading": (9, 6, 23), "heading_width": 2,
        "rules": [(12, 9, 30), (16, 9, 30)], "rule_width": 1,
        "column": (15, 11, 19),
        "train": (0, 20, 40, 32), "nose": 5, "train_edge": 1,
        "windows": [(3, 6), (9, 12), (15, 18), (21, 24)],
        "window_rows": (23, 27),
        "windscreen": [(27, 23), (32, 23), (34, 27), (27, 27)],
        "stripe": (1, 29, 37, 30),
        "underframe": (3, 32, 35, 33),
        "wheels": [(7, 33.5, 2), (12, 33.5, 2), (27, 33.5, 2),
                   (32, 33.5, 2)],
    },
    64: {
        "sheet": (9, 1, 55, 62), "sheet_radius": 3, "edge": 2, "fold": 12,
        "heading": (15, 9, 37), "heading_width": 4,
        "rules": [(20, 15, 48), (25, 15, 48)], "rule_width": 2,
        "column": (24, 17, 31),
        "train": (0, 32, 64, 51), "nose": 8, "train_edge": 2,
        "windows": [(5, 11), (15, 21), (25, 31), (35, 41)],
        "window_rows": (36, 43),
        "windscreen": [(45, 36), (52, 36), (55, 43), (45, 43)],
        "stripe": (1, 46, 59, 47),
        "underframe": (5, 51, 57, 53),
        "wheels": [(11, 53, 3.2), (19, 53, 3.2), (43, 53, 3.2),
                   (51, 53, 3.2)],
        "shadow": (2, 2, 3),
    },
    256: {
        "sheet": (38, 6, 218, 246), "sheet_radius": 10, "edge": 6,
        "fold": 44,
        "heading": (68, 46, 160), "heading_width": 12,
        "rules": [(76, 62, 194), (98, 62, 194), (120, 62, 194),
                  (230, 62, 194)],
        "rule_width": 4,
        "column": (98, 66, 130),
        "train": (4, 138, 252, 204), "nose": 28, "train_edge": 5,
        "windows": [(22, 50), (62, 90), (102, 130), (142, 170)],
        "window_rows": (152, 178),
        "windscreen": [(184, 152), (218, 152), (231, 178), (184, 178)],
        "stripe": (9, 186, 236, 194),
        "underframe": (22, 204, 234, 214),
        "wheels": [(46, 214, 12), (76, 214, 12), (176, 214, 12),
                   (206, 214, 12)],
        "shadow": (6, 8, 10),
    },
}


class Shape:
    """A filled area given by its signed distance: negative inside, in
    pixels."""

    def __init__(self, distance, box):
        self.distance = distance
        self.box = box

    def grown(self, by):
        d = self.distance
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y: d(x, y) - by,
                     (x0 - by, y0 - by, x1 + by, y1 + by))

    def moved(self, dx, dy):
        d = self.distance
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y: d(x - dx, y - dy),
                     (x0 + dx, y0 + dy, x1 + dx, y1 + dy))


def polygon(points):
    """A convex polygon, its corners in clockwise order on the screen."""
    edges = []
    for i, (ax, ay) in enumerate(points):
        bx, by = points[(i + 1) % len(points)]
        length = math.hypot(bx - ax, by - ay)
        # Outward normal of a clockwise edge with y pointing down.
        edges.append((ax, ay, bx, by, (by - ay) / length, (ax - bx) / length))

    def distance(x, y):
        inside = -math.inf
        for ax, ay, _, _, nx, ny in edges:
            inside = max(inside, (x - ax) * nx + (y - ay) * ny)
        if inside <= 0:
            return inside
        outside = math.inf
        for ax, ay, bx, by, _, _ in edges:
            ex, ey = bx - ax, by - ay
            t = ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)
            t = min(1.0, max(0.0, t))
            outside = min(outside, math.hypot(x - ax - t * ex, y - ay - t * ey))
        return outside

    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(distance, (min(xs), min(ys), max(xs), max(ys)))


def box(x0, y0, x1, y1, radius=0):
    inner = polygon([(x0 + radius, y0 + radius), (x1 - radius, y0 + radius),
                     (x1 - radius, y1 - radius), (x0 + radius, y1 - radius)])
    return inner.grown(radius) if radius else inner


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r,
                 (cx - r, cy - r, cx + r, cy + r))


class Canvas:
    def __init__(self, size):
        self.size = size
        # Premultiplied red, green, blue and alpha, from 0 to 1.
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def fill(self, shape, color, alpha=1.0, softness=1.0, clip=None):
        """Paints SHAPE over what is there. The edge fades over SOFTNESS
        pixels; within CLIP, another shape, only."""
        x0, y0, x1, y1 = shape.box
        left = max(0, int(math.floor(x0 - softness)))
        top = max(0, int(math.floor(y0 - softness)))
        right = min(self.size, int(math.ceil(x1 + softness)))
        bottom = min(self.size, int(math.ceil(y1 + softness)))
        r, g, b = (c / 255.0 for c in color)
        for y in range(top, bottom):
            for x in range(left, right):
                d = shape.distance(x + 0.5, y + 0.5)
                if clip is not None:
                    d = max(d, clip.distance(x + 0.5, y + 0.5))
                cover = min(1.0, max(0.0, 0.5 - d / softness)) * alpha
                if cover <= 0.0:
                    continue
                p = self.pixels[y * self.size + x]
                keep = 1.0 - cover
                p[0] = r * cover + p[0] * keep
                p[1] = g * cover + p[1] * keep
                p[2] = b * cover + p[2] * keep
                p[3] = cover + p[3] * keep

    def rgba_rows(self):
        rows = []
        for y in range(self.size):
            row = bytearray()
            for x in range(self.size):
                pr, pg, pb, pa = self.pixels[y * self.size + x]
                if pa <= 0.0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes(min(255, int(round(c / pa * 255)))
                             for c in (pr, pg, pb))
                row.append(min(255, int(round(pa * 255))))
            rows.append(bytes(row))
        return rows


def draw(size):
    plan = LAYOUTS[size]
    canvas = Canvas(size)
    edge = plan["edge"]

    # The sheet: a page whose top right corner may be folded down.
    sx0, sy0, sx1, sy1 = plan["sheet"]
    fold = plan["fold"]
    radius = plan["sheet_radius"]
    corners = [(sx0 + radius, sy0 + radius), (sx1 - fold - radius, sy0 + radius),
               (sx1 - radius, sy0 + fold + radius),
               (sx1 - radius, sy1 - radius), (sx0 + radius, sy1 - radius)]
    if fold == 0:
        del corners[1]
    page = polygon(corners).grown(radius) if radius else polygon(corners)
    if "shadow" in plan:
        dx, dy, blur = plan["shadow"]
        canvas.fill(page.moved(dx, dy), SHADOW, alpha=0.35, softness=blur)
    canvas.fill(page, SHEET_EDGE)
    canvas.fill(page.grown(-edge), SHEET)
    if fold:
        flap = polygon([(sx1 - fold, sy0), (sx1, sy0 + fold),
                        (sx1 - fold, sy0 + fold)])
        canvas.fill(flap.grown(edge / 2), SHEET_EDGE)
        canvas.fill(flap.grown(-edge / 2), FOLD)

    # The timetable's heading, its ruled lines and the column of times.
    width = plan["rule_width"]
    if plan["heading"]:
        hx0, hy, hx1 = plan["heading"]
        hw = plan["heading_width"]
        canvas.fill(box(hx0, hy, hx1, hy + hw), HEADING)
    for y, x0, x1 in plan["rules"]:
        canvas.fill(box(x0, y, x1, y + width), RULE)
    if plan["column"]:
        cx, cy0, cy1 = plan["column"]
        canvas.fill(box(cx, cy0, cx + width, cy1), RULE)

    # The train, heading right: a body whose front slopes down to the
    # rails, its windows, a stripe along its side, the underframe, wheels.
    tx0, ty0, tx1, ty1 = plan["train"]
    nose = plan["nose"]
    body = polygon([(tx0, ty0), (tx1 - nose, ty0), (tx1, ty1), (tx0, ty1)])
    for cx, cy, r in plan["wheels"]:
        canvas.fill(circle(cx, cy, r), UNDERFRAME)
    if plan["underframe"]:
        canvas.fill(box(*plan["underframe"]), UNDERFRAME)
    tedge = plan["train_edge"]
    if tedge:
        canvas.fill(body, TRAIN_EDGE)
        canvas.fill(body.grown(-tedge), TRAIN)
    else:
        canvas.fill(body, TRAIN)
    inner = body.grown(-tedge)
    wy0, wy1 = plan["window_rows"]
    corner = 0.2 * (wy1 - wy0) if size >= 48 else 0
    for wx0, wx1 in plan["windows"]:
        canvas.fill(box(wx0, wy0, wx1, wy1, corner), WINDOW)
    if plan["windscreen"]:
        canvas.fill(polygon(plan["windscreen"]), WINDOW, clip=inner)
    if plan["stripe"]:
        canvas.fill(box(*plan["stripe"]), STRIPE, clip=inner.grown(-tedge))
    return canvas


def png(size, rows):
    def chunk(kind, data):
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """An ICO file of (size, png) pairs, smallest first."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32,
                                 len(image), offset + len(data))
        data += image
    return directory + data


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write("usage: draw_icon.py OUTPUT.ico [PNG_FOLDER]\n")
        return 2
    images = []
    for size in sorted(LAYOUTS):
        images.append((size, png(size, draw(size).rgba_rows())))
    if len(argv) == 3:
        os.makedirs(argv[2], exist_ok=True)
        for size, image in images:
            with open(os.path.join(argv[2], f"icon-{size}.png"), "wb") as f:
                f.write(image)
    with open(argv[1], "wb") as f:
        f.write(ico(images))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
