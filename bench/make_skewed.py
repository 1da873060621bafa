#!/usr/bin/env python3
"""Generates a dictionary with realistic prefix skew for the benchmarks.

    make_skewed.py OUT_DIR [N]      (default N = 5,000,000 lines)

Writes into OUT_DIR:
  dict.txt        N lines "headword<TAB>translation", in collation order
  dict.sind       the source index of dict.txt (offsets ascend)
  shuf.txt        the same lines in random order
  shuf.sind       the source index of shuf.txt (sorted, offsets jump)
  lang.bench      the collation table
  words.txt       2,000 headwords, then 2,000 words that are no headword
  worst.txt       the last headword of the largest group
  stats.txt       line count, bytes, groups, median and largest group

Headwords are made of 40 single-byte units (a-z and 14 ISO-8859-1 letters)
whose codes ascend with their bytes, so byte order is collation order. The
sizes of the four-unit prefix groups follow a capped Pareto law (median about
3 lines); one group is made as large as the largest a real dictionary of this
size has (about 1% of its lines). The output is the same for the same N."""
import os
import random
import sys

UNITS = "abcdefghijklmnopqrstuvwxyz" + "".join(chr(c) for c in range(0xE0, 0xEE))
CODE = {u: 10 + i for i, u in enumerate(UNITS)}
SYLLABLES = ["ka", "lo", "mi", "ne", "pu", "ra", "so", "ti", "va", "ze", "ch", "br",
             "st", "ou", "ed", "an", "ol", "ir", "us", "em", "the", "of", "and"]


def group_sizes(rng, n, largest, scale):
    """Sizes of the prefix groups of n lines, the largest one among them."""
    cap = max(16, largest // 2)
    sizes = []
    total = largest
    while total < n:
        s = min(cap, scale * (int(1.5 / (1.0 - rng.random()) ** (1 / 1.3)) + 1))
        s = min(s, n - total)
        sizes.append(s)
        total += s
    sizes.insert(len(sizes) // 2, largest)
    return sizes


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 5_000_000
    os.makedirs(out, exist_ok=True)

    largest = max(64, n // 100)
    space = len(UNITS) ** 4
    # Past about 17 million lines the groups of this law outnumber the
    # four-unit prefixes: every group is then made `scale` times as large,
    # as the groups of a larger dictionary of one language fill up.
    for scale in range(1, 64):
        sizes = group_sizes(random.Random(20261217), n, largest, scale)
        if len(sizes) <= space:
            break
    else:
        sys.exit("too many groups")
    rng = random.Random(20261217)
    group_sizes(rng, n, largest, scale)  # the same draws as above, so the rest goes on from them
    prefixes = sorted(rng.sample(range(space), len(sizes)))

    def prefix_text(v):
        chars = []
        for _ in range(4):
            v, r = divmod(v, len(UNITS))
            chars.append(UNITS[r])
        return "".join(reversed(chars))

    pool = [" ".join("".join(rng.choices(SYLLABLES, k=rng.randint(1, 4))) for _ in range(rng.randint(6, 15)))
            for _ in range(4096)]
    lines = []
    heads = []
    worst = None
    letters = UNITS[:26]
    for size, pv in zip(sizes, prefixes):
        p = prefix_text(pv)
        low = 1 if size < 40 else 3
        group = sorted(p + "".join(rng.choices(letters if rng.random() < 0.9 else UNITS, k=rng.randint(low - 1 if size < 40 else low, 8)))
                       for _ in range(size))
        if size == largest:
            worst = group[-1]
        for h in group:
            heads.append(h)
            lines.append(h + "\t" + pool[rng.randrange(4096)] + ("\tnote" if rng.random() < 0.05 else "") + "\n")

    def key_prefix(h):
        codes = [CODE[c] for c in h[:4]] + [0, 0, 0, 0]
        return "".join(f"{c:03d}" for c in codes[:4])

    def write(txt, sind, order):
        offsets = [0] * len(lines)
        pos = 0
        with open(txt, "wb") as f:
            for i in order:
                data = lines[i].encode("latin-1")
                offsets[i] = pos
                f.write(data)
                pos += len(data)
        with open(sind, "wb") as f:
            for i, h in enumerate(heads):
                f.write((key_prefix(h) + h + "\t" + str(offsets[i]) + "\n").encode("latin-1"))
        return pos

    size = write(os.path.join(out, "dict.txt"), os.path.join(out, "dict.sind"), range(len(lines)))
    order = list(range(len(lines)))
    rng.shuffle(order)
    write(os.path.join(out, "shuf.txt"), os.path.join(out, "shuf.sind"), order)

    with open(os.path.join(out, "lang.bench"), "wb") as f:
        for u in UNITS:
            f.write(f"{u}\t{CODE[u]}\n".encode("latin-1"))

    present = set(heads)
    sample = [heads[rng.randrange(len(heads))] for _ in range(2000)]
    absent = []
    while len(absent) < 2000:
        w = "".join(rng.choices(UNITS, k=rng.randint(3, 10)))
        if w not in present:
            absent.append(w)
    with open(os.path.join(out, "words.txt"), "wb") as f:
        for w in sample + absent:
            f.write((w + "\n").encode("latin-1"))
    with open(os.path.join(out, "worst.txt"), "wb") as f:
        f.write((worst + "\n").encode("latin-1"))

    s = sorted(sizes)
    with open(os.path.join(out, "stats.txt"), "w") as f:
        f.write(f"lines {len(lines)} bytes {size} groups {len(sizes)} median_group {s[len(s) // 2]} "
                f"largest_group {s[-1]}\n")


if __name__ == "__main__":
    main()
