#!/usr/bin/env python3
"""Draws the viewer's pictures: the logo, the two button backgrounds and the
dictionaries' buttons, as RGBA PNG files whose transparent pixels are
fully transparent (alpha 0 or 255), so that they work as masks.

Standard library only. Run from anywhere; writes pict/ and data/ beside this
script."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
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


def canvas(w, h):
    return [[CLEAR] * w for _ in range(h)]


def inside_rounded(x, y, left, top, size, radius):
    """Whether pixel (x, y) lies in the rounded square at (left, top)."""
    cx = min(max(x + 0.5, left + radius), left + size - radius)
    cy = min(max(y + 0.5, top + radius), top + size - radius)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius ** 2 and \
        left <= x < left + size and top <= y < top + size


def button_background(top_colour, bottom_colour, edge):
    """A rounded tile with a vertical gradient and a darker rim."""
    img = canvas(SIZE, SIZE)
    for y in range(SIZE):
        t = y / (SIZE - 1)
        fill = tuple(round(a + (b - a) * t) for a, b in zip(top_colour, bottom_colour)) + (255,)
        for x in range(SIZE):
            if inside_rounded(x, y, 0, 0, SIZE, 7):
                rim = not inside_rounded(x, y, 1, 1, SIZE - 2, 6)
                img[y][x] = edge + (255,) if rim else fill
    return img


def logo():
    """A quill: a feather leaning right over an ink line."""
    w, h = SIZE, SIZE
    img = canvas(w, h)
    ink, vane, shaft = (25, 40, 90, 255), (70, 110, 190, 255), (240, 240, 250, 255)
    # The feather: an ellipse around the shaft from (6, 22) to (24, 4).
    x0, y0, x1, y1 = 6.0, 22.0, 24.0, 4.0
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    for y in range(h):
        for x in range(w):
            dx, dy = x + 0.5 - x0, y + 0.5 - y0
            along = dx * ux + dy * uy
            across = -dx * uy + dy * ux
            if 0 <= along <= length:
                half = 4.5 * math.sin(math.pi * min(1.0, (along / length) * 1.15)) \
                    if along > 4 else 0.0
                if abs(across) <= 0.8:
                    img[y][x] = shaft if along > 4 else ink
                elif abs(across) <= half:
                    # Notches give the vane its barbs.
                    img[y][x] = CLEAR if int(along) % 6 == 0 and abs(across) > half - 1.5 else vane
    for x in range(4, 18):
        img[24][x] = ink
    return img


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
    the translations (bottom right). A large dictionary gets a gold corner."""
    img = canvas(SIZE, SIZE)
    for y in range(4, 24):
        for x in range(4, 24):
            if not inside_rounded(x, y, 4, 4, 20, 4):
                continue
            if big and x + y >= 42:
                img[y][x] = (250, 190, 20, 255)
            else:
                img[y][x] = source(x, y) if x + y < 28 else target(x, y)
    return img


def main():
    write_png(os.path.join(HERE, "pict", "logo.png"), logo())
    write_png(os.path.join(HERE, "pict", "butt-on.png"),
              button_background((255, 226, 120), (240, 160, 30), (150, 90, 10)))
    write_png(os.path.join(HERE, "pict", "butt-off.png"),
              button_background((235, 235, 235), (190, 190, 190), (120, 120, 120)))
    buttons = {
        "sample": two_flags(czech, english),
        "cs-en-sample": two_flags(czech, english),
        "en-cs-freedict": two_flags(english, czech, big=True),
        "de-en-ding": two_flags(german, english, big=True),
        "cs-en-freedict": two_flags(czech, english, big=True),
    }
    for name, img in buttons.items():
        write_png(os.path.join(HERE, "data", name + ".png"), img)


if __name__ == "__main__":
    main()
