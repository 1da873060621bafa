#!/usr/bin/env python3
"""Writes the bundled Czech-English sample: the collation table lang.cs, the
dictionary sample.txt (ISO 8859-2, in plain byte order) and its source index
sample.sind (in collation order, where "ch" follows "h").

Run from anywhere; the files are written beside this script."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ENC = "iso-8859-2"

# Collation units and their codes. "ch" stands before "c" because the first
# matching unit wins. č, ř, š, ž and ch are letters of their own; the other
# letters with diacritics share the code of their base letter.
ALPHABET = ["ch", " ", "-", "a", "á", "b", "c", "č", "d", "ď", "e", "é", "ě", "f", "g",
            "h", "i", "í", "j", "k", "l", "m", "n", "ň", "o", "ó", "p", "q", "r", "ř",
            "s", "š", "t", "ť", "u", "ú", "ů", "v", "w", "x", "y", "ý", "z", "ž"]
ORDER = [" ", "-", "a", "b", "c", "č", "d", "e", "f", "g", "h", "ch",
         "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "ř", "s", "š",
         "t", "u", "v", "w", "x", "y", "z", "ž"]
FOLDS = {"á": "a", "ď": "d", "é": "e", "ě": "e", "í": "i", "ň": "n", "ó": "o", "ť": "t", "ú": "u",
         "ů": "u", "ý": "y"}
CODES = {u: 10 + i for i, u in enumerate(ORDER)}
CODES.update({f: CODES[base] for f, base in FOLDS.items()})

ENTRIES = [
    ("abeceda", "alphabet"), ("ach", "oh, ah"), ("archa", "ark"), ("cesta", "road, way"),
    ("čaj", "tea"), ("čas", "time"), ("ďábel", "devil"), ("dům", "house"),
    ("hora", "mountain"), ("hrad", "castle"), ("hradba", "city wall"), ("chata", "cottage, hut"), ("chléb", "bread"),
    ("chodit", "to walk, to go"), ("chuť", "taste"), ("jablko", "apple"), ("kniha", "book"),
    ("kočka", "cat"), ("les", "forest, wood"), ("město", "town"), ("noc", "night"),
    ("okno", "window"), ("pes", "dog"), ("řeka", "river"), ("ryba", "fish"),
    ("slovník", "dictionary"), ("strom", "tree"), ("stromek", "small tree"), ("škola", "school"), ("ticho", "silence"),
    ("ucho", "ear"), ("voda", "water"), ("zahrada", "garden"), ("žába", "frog"),
]


def sort_key(word):
    codes, i = [], 0
    while len(codes) < 20:
        if i >= len(word):
            codes.append(0)
            continue
        for unit in ALPHABET:
            if word.startswith(unit, i):
                codes.append(CODES[unit])
                i += len(unit)
                break
        else:
            codes += [255] * (20 - len(codes))
    return codes


def main():
    with open(os.path.join(HERE, "lang.cs"), "wb") as f:
        for unit in ALPHABET:
            f.write(f"{unit}\t{CODES[unit]}\n".encode(ENC))

    lines = sorted((f"{w}\t{t}\n".encode(ENC), w) for w, t in ENTRIES)
    offsets, pos = {}, 0
    with open(os.path.join(HERE, "sample.txt"), "wb") as f:
        for data, word in lines:
            offsets[word] = pos
            f.write(data)
            pos += len(data)

    with open(os.path.join(HERE, "sample.sind"), "wb") as f:
        for word in sorted(offsets, key=sort_key):
            digits = "".join(f"{c:03d}" for c in sort_key(word)[:4])
            f.write(f"{digits}{word}\t{offsets[word]}\n".encode(ENC))


if __name__ == "__main__":
    main()
