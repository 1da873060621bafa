#!/usr/bin/env python3
"""Draws the viewer's pictures: the logo, the two button backgrounds and the
dictionaries' buttons, as RGBA PNG files whose transparent pixels are
fully transparent (alpha 0 or 255), so that they work as masks.

The logo and the button backgrounds are also the window's built-in pictures:
they are written at 1x and 2x (NAME@2x.png, for screens scaled by two) into
viewer/resources/builtin/, which the build embeds in the program. Every
drawing is a function of a point in 1x pixel coordinates, so the 2x copy is
drawn afresh, not enlarged.

Standard library only. Run from anywhere; writes pict/ and data/ beside this
script and the built-in pictures; commit its output."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BUILTIN = os.path.join(HERE, "..", "..", "viewer", "resources", "builtin")
CLEAR = (0, 0, 0, 0)
# Every picture has the size of the button backgrounds, which decide the size
# of a button: the pictures are drawn at the top left corner, not centred.
SIZE = 28


def write_png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def render(colour_at, scale=1):
    """The picture of SIZE x SIZE 1x pixels at scale: each pixel takes the
    colour at its centre, given to colour_at in 1x pixel coordinates where
    (x, y) is the 1x pixel whose top left corner is (x - 0.5, y - 0.5) away
    from its centre; at 1x those are whole numbers."""
    n = SIZE * scale
    return [[colour_at((px + 0.5) / scale - 0.5, (py + 0.5) / scale - 0.5) for px in range(n)]
            for py in range(n)]


def inside_rounded(x, y, left, top, size, radius):
    """Whether pixel (x, y) lies in the rounded square at (left, top)."""
    cx = min(max(x + 0.5, left + radius), left + size - radius)
    cy = min(max(y + 0.5, top + radius), top + size - radius)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius ** 2 and \
        left <= x + 0.5 < left + size and top <= y + 0.5 < top + size


def button_background(top_colour, bottom_colour, edge):
    """A rounded tile with a vertical gradient and a darker rim."""
    def colour_at(x, y):
        if not inside_rounded(x, y, 0, 0, SIZE, 7):
            return CLEAR
        if not inside_rounded(x, y, 1, 1, SIZE - 2, 6):
            return edge + (255,)
        t = min(1.0, max(0.0, y / (SIZE - 1)))
        return tuple(round(a + (b - a) * t) for a, b in zip(top_colour, bottom_colour)) + (255,)
    return colour_at


def logo(x, y):
    """A quill: a feather leaning right over an ink line."""
    ink, vane, shaft = (25, 40, 90, 255), (70, 110, 190, 255), (240, 240, 250, 255)
    if 4 <= x + 0.5 < 18 and 24 <= y + 0.5 < 25:
        return ink
    # The feather: an ellipse around the shaft from (6, 22) to (24, 4).
    x0, y0, x1, y1 = 6.0, 22.0, 24.0, 4.0
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    dx, dy = x + 0.5 - x0, y + 0.5 - y0
    along = dx * ux + dy * uy
    across = -dx * uy + dy * ux
    if not 0 <= along <= length:
        return CLEAR
    half = 4.5 * math.sin(math.pi * min(1.0, (along / length) * 1.15)) if along > 4 else 0.0
    if abs(across) <= 0.8:
        return shaft if along > 4 else ink
    if abs(across) <= half:
        # Notches give the vane its barbs.
        return CLEAR if int(along) % 6 == 0 and abs(across) > half - 1.5 else vane
    return CLEAR


def czech(x, y):
    """A white-over-red field with a blue wedge from the left edge."""
    if x - 4 < 10 - abs(y - 14):
        return (17, 69, 126, 255)
    return (255, 255, 255, 255) if y < 14 else (215, 20, 26, 255)


def english(x, y):
    """Blue with a red cross centred in the tile's half."""
    c = 19 if x + y >= 28 else 9
    cross = abs(x - c) <= 1 or abs(y - c) <= 1
    return (200, 16, 46, 255) if cross else (1, 33, 105, 255)


def german(x, y):
    """Black, red and gold stripes."""
    if y < 11:
        return (20, 20, 20, 255)
    return (221, 0, 0, 255) if y < 17 else (255, 206, 0, 255)


def two_flags(source, target, big=False):
    """A dictionary's button: a tile inside a 4-pixel margin, split along its
    diagonal into the flag of the headwords' language (top left) and that of
    the translations (bottom right). A large dictionary gets a gold corner
    striped like the edge of a thick book, so that it never looks like the
    small one of the same languages."""
    def colour_at(x, y):
        if not inside_rounded(x, y, 4, 4, 20, 4):
            return CLEAR
        if big and x + y >= 35:
            page_edge = round(x + y) % 3 == 0
            return (120, 70, 10, 255) if page_edge else (250, 190, 20, 255)
        return source(x, y) if x + y < 28 else target(x, y)
    return colour_at


def english_upright(x, y):
    """Blue with a red cross through the middle of the tile."""
    cross = abs(x - 13.5) <= 1.5 or abs(y - 13.5) <= 1.5
    return (200, 16, 46, 255) if cross else (1, 33, 105, 255)


def half_flags(source, target):
    """A small dictionary's button: a disc inside the 4-pixel margin, split
    down the middle into the flag of the headwords' language (left) and that
    of the translations (right), each squeezed into its own half. Round and
    split upright, it never looks like the square, diagonal tile of a large
    dictionary of the same languages."""
    def colour_at(x, y):
        if (x + 0.5 - 14) ** 2 + (y + 0.5 - 14) ** 2 > 10 ** 2:
            return CLEAR
        if x < 14:
            return source(4 + (x - 4) * 2, y)
        return target(4 + (x - 14) * 2, y)
    return colour_at


def main():
    def write(path, colour_at, scale=1):
        write_png(path, render(colour_at, scale))

    backgrounds = {
        "logo": logo,
        "butt-on": button_background((255, 226, 120), (240, 160, 30), (150, 90, 10)),
        "butt-off": button_background((235, 235, 235), (190, 190, 190), (120, 120, 120)),
    }
    for name, colour_at in backgrounds.items():
        write(os.path.join(HERE, "pict", name + ".png"), colour_at)
        write(os.path.join(BUILTIN, name + ".png"), colour_at)
        write(os.path.join(BUILTIN, name + "@2x.png"), colour_at, 2)
    buttons = {
        "sample": half_flags(czech, english_upright),
        "cs-en-sample": half_flags(czech, english_upright),
        "en-cs-freedict": two_flags(english, czech, big=True),
        "de-en-ding": two_flags(german, english, big=True),
        "cs-en-freedict": two_flags(czech, english, big=True),
    }
    for name, colour_at in buttons.items():
        write(os.path.join(HERE, "data", name + ".png"), colour_at)


if __name__ == "__main__":
    main()
