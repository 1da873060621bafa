#!/usr/bin/env python3
"""Draws the program icon: a white "Q" whose tail is a quill, on a blue
square. Writes icon-48.png, icon-16.png, icon-32.png, icon-24.png and, for
screens scaled by two, icon-64.png and icon-96.png (24-bit RGB) beside this
script; each size is drawn afresh from the shapes, never enlarged. Needs only the standard library; run it again after
changing the drawing and commit its output."""
import math
import os
import struct
import zlib

SIZES = (48, 16, 32, 24, 64, 96)
SUB = 4  # subsamples per pixel edge, for smooth edges

BLUE_TOP = (40, 92, 170)
BLUE_BOTTOM = (22, 58, 120)
WHITE = (250, 250, 250)
QUILL = (245, 196, 60)


def ring(x, y):
    """The Q's ring, in unit coordinates (0..1 across the icon)."""
    d = math.hypot(x - 0.47, y - 0.45)
    return 0.21 <= d <= 0.33


def quill(x, y):
    """A slanted feather from the ring's lower right to the corner."""
    # distance along and across the line from (0.50, 0.55) to (0.88, 0.90)
    ax, ay, bx, by = 0.50, 0.55, 0.88, 0.90
    dx, dy = bx - ax, by - ay
    length = math.hypot(dx, dy)
    t = ((x - ax) * dx + (y - ay) * dy) / (length * length)
    if t < 0 or t > 1:
        return False
    across = abs((x - ax) * dy - (y - ay) * dx) / length
    return across <= 0.02 + 0.07 * math.sin(math.pi * t) * (1 - 0.3 * t)


def shade(x, y):
    if quill(x, y):
        return QUILL
    if ring(x, y):
        return WHITE
    return tuple(round(a + (b - a) * y) for a, b in zip(BLUE_TOP, BLUE_BOTTOM))


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter type None
        for px in range(size):
            acc = [0, 0, 0]
            for sy in range(SUB):
                for sx in range(SUB):
                    c = shade((px + (sx + 0.5) / SUB) / size, (py + (sy + 0.5) / SUB) / size)
                    for i in range(3):
                        acc[i] += c[i]
            row.extend(round(v / (SUB * SUB)) for v in acc)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(size):
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(render(size), 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for size in SIZES:
        with open(os.path.join(here, "icon-%d.png" % size), "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
