#!/usr/bin/env python3
"""Turn a FreeDict dictd database (.index plus .dict.dz) into a dictionary
text for the model tests: one "headword<TAB>translation" line per entry,
sorted stably by the headword's sort key under a collation table.

The key follows the index library: the codes of the first 20 units of the
headword, a unit being the first table entry (in file order) whose text
starts there; 0 past the end, 255 from a byte no unit matches on. Keys whose
codes lie in 0..255 order like tuples, which is how the library compares
them.

usage: freedict_to_tsv.py INDEX DICT_DZ COLLATION OUT
"""
import gzip
import sys

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
KEY_CODES = 20
UNIT_MAX = 9


def b64_number(text):
    n = 0
    for c in text:
        n = n * 64 + B64.index(c)
    return n


def load_table(path):
    units = []
    with open(path, "rb") as f:
        for line in f.read().split(b"\n"):
            unit, tab, code = line.partition(b"\t")
            if not unit:
                continue
            try:
                value = int(code) if tab else -1
            except ValueError:
                value = 0
            units.append((unit[:UNIT_MAX], value))
    return units


def sort_key(field, units):
    """units: the table's units grouped by first byte, each group in file order."""
    codes = []
    p = 0
    stuck = None
    for _ in range(KEY_CODES):
        if stuck is not None:
            codes.append(stuck)
            continue
        if p >= len(field) or field[p] in b"\t\n\0":
            codes.append(0)
            stuck = 0
            continue
        for unit, code in units.get(field[p], ()):
            if field.startswith(unit, p):
                codes.append(code)
                p += len(unit)
                break
        else:
            codes.append(255)
            stuck = 255
    return tuple(codes)


def entries(index_path, dict_path):
    data = gzip.open(dict_path).read()
    with open(index_path, "rb") as f:
        for raw in f.read().split(b"\n"):
            fields = raw.split(b"\t")
            if len(fields) != 3:
                continue
            head, offset, length = fields
            if not head or head.startswith(b"00database"):
                continue
            start = b64_number(offset.decode("ascii"))
            body = data[start:start + b64_number(length.decode("ascii"))]
            # The first line of a definition repeats the headword.
            lines = [l.strip() for l in body.split(b"\n")[1:] if l.strip()]
            translation = b"; ".join(lines).replace(b"\t", b" ").replace(b"\r", b" ")
            yield head.replace(b"\r", b" "), translation


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    index_path, dict_path, table_path, out_path = argv[1:]
    units = {}
    for unit, code in load_table(table_path):
        units.setdefault(unit[0], []).append((unit, code))
    rows = list(entries(index_path, dict_path))
    rows.sort(key=lambda r: sort_key(r[0], units))
    with open(out_path, "wb") as out:
        for head, translation in rows:
            out.write(head + b"\t" + translation + b"\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
