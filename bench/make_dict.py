#!/usr/bin/env python3
"""Generates a dictionary of N lines (default 1,000,000) and its source index
for measuring stripper.

    make_dict.py OUT_BASE [N] [--sorted]

writes OUT_BASE.txt and OUT_BASE.sind. Headwords are made of the letters a
to z, random letters first so that the index gets many entries; their
collation codes are 10 to 35, so byte order is collation order. The text is
shuffled, so that copy mode reads it at random offsets, unless --sorted puts
it in collation order. About one line in a hundred has no tab and is left
out. The output is the same for the same arguments."""
import random
import sys

LETTERS = "abcdefghijklmnopqrstuvwxyz"
SYLLABLES = ["ka", "lo", "mi", "ne", "pu", "ra", "so", "ti", "va", "ze", "ch", "br",
             "st", "ou", "ed", "an", "ol", "ir", "us", "em"]


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if not args:
        sys.exit(__doc__)
    base = args[0]
    n = int(args[1]) if len(args) > 1 else 1_000_000
    rng = random.Random(12345)

    lines = []
    for i in range(n):
        word = "".join(rng.choice(LETTERS) for _ in range(rng.randint(2, 4)))
        word += "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(0, 3)))
        if i % 100 == 99:
            line = f"{word} {i}\n"
        else:
            line = f"{word}\tthe translation of {word}, entry {i}\n"
        lines.append((word, i, line.encode("ascii")))
    if "--sorted" in sys.argv:
        lines.sort()
    else:
        rng.shuffle(lines)

    offsets = []
    pos = 0
    with open(base + ".txt", "wb") as f:
        for word, i, data in lines:
            offsets.append((word, i, pos))
            f.write(data)
            pos += len(data)

    offsets.sort()
    with open(base + ".sind", "w", encoding="ascii") as f:
        for word, _, pos in offsets:
            codes = [ord(c) - ord("a") + 10 for c in word[:4]] + [0, 0, 0, 0]
            f.write("".join(f"{c:03d}" for c in codes[:4]) + f"{word}\t{pos}\n")


if __name__ == "__main__":
    main()
