#!/usr/bin/env python3
"""Draws the program icon: a white "Q" whose tail is a quill, on a blue
square. Writes icon-SIZE.png (24-bit RGB) beside this script: 48, 16, 32 and
24 pixels, and 64 and 96 for screens scaled by two, are built into the
program; they with 128 and 256 pixels and icon.svg, the same drawing as
shapes, are installed for the desktop. Each size is drawn afresh from the
shapes, never enlarged.
Needs only the standard library; run it again after changing the drawing and
commit its output."""
import math
import os
import struct
import zlib

SIZES = (48, 16, 32, 24, 64, 96, 128, 256)
SUB = 4  # subsamples per pixel edge, for smooth edges

BLUE_TOP = (40, 92, 170)
BLUE_BOTTOM = (22, 58, 120)
WHITE = (250, 250, 250)
QUILL = (245, 196, 60)

RING_CENTRE = (0.47, 0.45)
RING_RADII = (0.21, 0.33)
QUILL_FROM = (0.50, 0.55)
QUILL_TO = (0.88, 0.90)


def quill_half_width(t):
    """Half the feather's width at t (0 at its root, 1 at its tip)."""
    return 0.02 + 0.07 * math.sin(math.pi * t) * (1 - 0.3 * t)


def ring(x, y):
    """The Q's ring, in unit coordinates (0..1 across the icon)."""
    d = math.hypot(x - RING_CENTRE[0], y - RING_CENTRE[1])
    return RING_RADII[0] <= d <= RING_RADII[1]


def quill(x, y):
    """A slanted feather from the ring's lower right to the corner."""
    # distance along and across the line from QUILL_FROM to QUILL_TO
    (ax, ay), (bx, by) = QUILL_FROM, QUILL_TO
    dx, dy = bx - ax, by - ay
    length = math.hypot(dx, dy)
    t = ((x - ax) * dx + (y - ay) * dy) / (length * length)
    if t < 0 or t > 1:
        return False
    across = abs((x - ax) * dy - (y - ay) * dx) / length
    return across <= quill_half_width(t)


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


def quill_outline(steps=24):
    """The feather as a closed polygon: one side root to tip, the other back."""
    (ax, ay), (bx, by) = QUILL_FROM, QUILL_TO
    length = math.hypot(bx - ax, by - ay)
    nx, ny = -(by - ay) / length, (bx - ax) / length  # unit normal
    along = [(ax + (bx - ax) * i / steps, ay + (by - ay) * i / steps, quill_half_width(i / steps))
             for i in range(steps + 1)]
    side = [(x + nx * w, y + ny * w) for x, y, w in along]
    other = [(x - nx * w, y - ny * w) for x, y, w in reversed(along)]
    return side + other


def svg(size=256):
    """The same drawing as shapes, for the scalable icon."""
    def colour(c):
        return "#%02x%02x%02x" % c
    cx, cy = (v * size for v in RING_CENTRE)
    radius = (RING_RADII[0] + RING_RADII[1]) / 2 * size
    stroke = (RING_RADII[1] - RING_RADII[0]) * size
    points = " ".join("%.2f,%.2f" % (x * size, y * size) for x, y in quill_outline())
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{colour(BLUE_TOP)}"/>
      <stop offset="1" stop-color="{colour(BLUE_BOTTOM)}"/>
    </linearGradient>
  </defs>
  <rect width="{size}" height="{size}" fill="url(#sky)"/>
  <circle cx="{cx:.2f}" cy="{cy:.2f}" r="{radius:.2f}" fill="none" stroke="{colour(WHITE)}" stroke-width="{stroke:.2f}"/>
  <polygon points="{points}" fill="{colour(QUILL)}"/>
</svg>
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for size in SIZES:
        with open(os.path.join(here, "icon-%d.png" % size), "wb") as f:
            f.write(png(size))
    with open(os.path.join(here, "icon.svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
