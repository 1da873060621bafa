#!/usr/bin/env python3
"""The demo's dictionary buttons tell their dictionaries apart: any two of the
pictures scripts/make-demo.sh puts side by side differ in at least two fifths
of the pixels either covers (the small and the large Czech-English lists, whose
tiles differed only in a gold corner, shared four fifths of their pixels and
were taken for each other). Usage: demo_buttons_test.py SOURCE_DIR"""
import os
import struct
import sys
import zlib

BUTTONS = ("cs-en-sample", "en-cs-freedict", "de-en-ding", "cs-en-freedict")


def read_rgba(path):
    """Pixels of an 8-bit RGBA PNG whose rows all use filter 0, as
    data/demo/make_pictures.py writes them."""
    data = open(path, "rb").read()
    at, packed, width, height = 8, b"", 0, 0
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 6), path
        elif kind == b"IDAT":
            packed += body
        at += 12 + length
    raw = zlib.decompress(packed)
    stride = 1 + 4 * width
    rows = []
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        assert row[0] == 0, path
        rows.append([tuple(row[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return rows


def main():
    folder = os.path.join(sys.argv[1], "data", "demo", "data")
    pictures = {name: read_rgba(os.path.join(folder, name + ".png")) for name in BUTTONS}
    failures = 0
    for i, a in enumerate(BUTTONS):
        for b in BUTTONS[i + 1:]:
            pa, pb = pictures[a], pictures[b]
            covered = sum(1 for ra, rb in zip(pa, pb) for x, y in zip(ra, rb) if x[3] or y[3])
            differing = sum(1 for ra, rb in zip(pa, pb) for x, y in zip(ra, rb) if x != y)
            share = differing / max(1, covered)
            print("%s / %s: %d of %d pixels differ (%.0f%%)" % (a, b, differing, covered, 100 * share))
            if share < 0.40:
                print("  too alike")
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
