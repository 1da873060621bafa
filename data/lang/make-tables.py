#!/usr/bin/env python3
"""Writes the collation tables in this folder: lang.<language>-utf8, one a
language, in UTF-8.

Each line is "unit<TAB>code". Units sharing a code sort alike (upper and lower
case, and letters folded onto their base letter); every code lies in 1..254.
Multi-character units ("ch", "dzs") come first, longest first, since the
first unit that matches wins. A table covers every letter and symbol of the
8-bit code pages its language is written in, so that dictbuild can convert
it into any of them (units a code page lacks are left out there). Run it from
anywhere; it rewrites the tables next to itself.
"""
import os
import sys
import unicodedata

ASCII_SYMBOLS = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"
# Typographic marks that turn up in headwords of dictionaries kept in UTF-8.
EXTRA_SYMBOLS = "\u2018\u2019\u201a\u201c\u201d\u201e\u2013\u2014\u2026\u2020\u2021\u2030\u2039\u203a\u2022\u20ac\u2122"

WESTERN = ["cp1252", "iso8859-1", "iso8859-15"]
CENTRAL = ["iso8859-2", "cp1250"]

# Letters without a decomposition: what they sort with unless a language
# says otherwise. Those mapped to None are letters of their own, placed
# right after the letter given in AFTER.
NO_DECOMPOSITION = {"ð": "d", "đ": "d", "ł": "l", "ø": "o", "æ": None, "œ": None, "ß": None, "þ": None}
AFTER = {"æ": "a", "œ": "o", "ß": "s", "þ": "t"}


def base_letter(ch):
    """The letter ch is written as with its accent taken off."""
    if ch in NO_DECOMPOSITION:
        return NO_DECOMPOSITION[ch]
    return unicodedata.normalize("NFD", ch)[0]


def case_variants(unit):
    """The spellings of a unit in text: lower, capitalised, upper and, for two
    letters, the second alone in capitals ("cH")."""
    out = [unit]
    for v in (unit[0].upper() + unit[1:], unit.upper()):
        if len(v) == len(unit) and v not in out:
            out.append(v)
    if len(unit) == 2 and unit[0] + unit[1].upper() not in out:
        out.append(unit[0] + unit[1].upper())
    return out


def is_letter(ch):
    """Letters of an alphabet; ordinal signs, the micro sign and the florin
    sign count as symbols."""
    return unicodedata.category(ch) in ("Lu", "Ll") and ch not in "\u00aa\u00ba\u00b5\u0192"


def code_page_chars(code_pages):
    """The characters of the upper halves of the code pages, in byte order."""
    out = []
    for cp in code_pages:
        for b in range(0x80, 0x100):
            try:
                ch = bytes([b]).decode(cp)
            except UnicodeDecodeError:
                continue
            if ch not in out:
                out.append(ch)
    return out


def letter_groups(alphabet, folds, code_pages):
    """One group of units for each unit of the alphabet: its case variants,
    then the letters of the code pages that sort with it (folds first, then
    those whose base letter it is)."""
    alphabet = list(alphabet)
    for letter, after in AFTER.items():
        if letter not in alphabet and letter not in folds:
            # after the last letter that starts with the base (s, then š)
            at = max(i for i, u in enumerate(alphabet) if base_letter(u[0]) == after)
            alphabet.insert(at + 1, letter)
    placed = set(alphabet)
    groups = {u: case_variants(u) for u in alphabet}
    letters = [ch for ch in code_page_chars(code_pages) if is_letter(ch) and ch.lower() == ch]
    for letter, base in folds.items():
        groups[base] += case_variants(letter)
        placed.add(letter)
    for letter in letters:
        if letter in placed:
            continue
        base = base_letter(letter)
        if base not in groups:
            sys.exit("letter %s has no place" % letter)
        groups[base] += case_variants(letter)
    return [groups[u] for u in alphabet]


def build(alphabet, folds, code_pages):
    """The lines of a table, in UTF-8: groups of units, one code per group."""
    symbols = list(ASCII_SYMBOLS)
    for ch in code_page_chars(code_pages) + list(EXTRA_SYMBOLS):
        # The soft hyphen is not printable to Python but stands in text.
        if is_letter(ch) or ch.isspace() or not (ch.isprintable() or ch == "\u00ad"):
            continue
        if ch not in symbols:
            symbols.append(ch)
    groups = [[" ", "\u00a0"]] + [[s] for s in symbols] + [[d] for d in "0123456789"]
    groups += letter_groups(alphabet, folds, code_pages)
    if len(groups) > 254:
        sys.exit("too many collation codes: %d" % len(groups))

    lines = []
    seen = set()
    for code, members in enumerate(groups, start=1):
        for unit in members:
            if unit not in seen:
                seen.add(unit)
                lines.append((unit, code))
    # Longer units before the shorter ones they begin with; the rest in
    # code order.
    lines.sort(key=lambda uc: -len(uc[0]) if len(uc[0]) > 1 else 0)
    for ch in code_page_chars(code_pages):
        if is_letter(ch) and ch not in seen:
            sys.exit("letter %s has no unit" % ch)
    return "".join("%s\t%d\n" % uc for uc in lines).encode("utf-8")


def latin():
    return list("abcdefghijklmnopqrstuvwxyz")


def alphabet_with(pairs):
    """The Latin alphabet with units inserted after others: [(after, unit)]."""
    out = latin()
    for after, unit in pairs:
        out.insert(out.index(after) + 1, unit)
    return out


LANGUAGES = {
    # language: (alphabet, folds beyond the letters' own base letters,
    #            code pages it is written in)
    #
    # English, German, French, Italian, Portuguese, Dutch: letters with
    # accents and umlauts sort with their base letter, as in their
    # dictionaries ("ij" in Dutch is i and j).
    "en": (latin(), {}, WESTERN + CENTRAL),
    "de": (latin(), {}, WESTERN),
    "fr": (latin(), {}, WESTERN),
    "it": (latin(), {}, WESTERN),
    "pt": (latin(), {}, WESTERN),
    "nl": (latin(), {}, WESTERN),
    # Spanish: ñ is a letter after n; ch and ll are no longer letters.
    "es": (alphabet_with([("n", "ñ")]), {}, WESTERN),
    # Swedish: å, ä, ö after z; æ and ø as ä and ö, ü as y.
    "sv": (latin() + ["å", "ä", "ö"], {"æ": "ä", "ø": "ö", "ü": "y"}, WESTERN),
    # Czech: č, ř, š, ž are letters after their base letter and ch one after
    # h; á, ď, é, ě, í, ň, ó, ť, ú, ů, ý sort with their base letter.
    "cs": (alphabet_with([("c", "č"), ("h", "ch"), ("r", "ř"), ("s", "š"), ("z", "ž")]), {}, CENTRAL),
    # Slovak: ä, č, dz, dž, ch, ô, š, ž are letters of their own; á, é, í,
    # ĺ, ľ, ó, ŕ, ú, ý, ď, ň, ť sort with their base letter.
    "sk": (alphabet_with([("a", "ä"), ("c", "č"), ("d", "dz"), ("dz", "dž"), ("h", "ch"), ("o", "ô"),
                          ("s", "š"), ("z", "ž")]), {}, CENTRAL),
    # Polish: every letter with a diacritic is a letter of its own.
    "pl": (alphabet_with([("a", "ą"), ("c", "ć"), ("e", "ę"), ("l", "ł"), ("n", "ń"), ("o", "ó"),
                          ("s", "ś"), ("z", "ź"), ("ź", "ż")]), {}, CENTRAL),
    # Hungarian: cs, dz, dzs, gy, ly, ny, sz, ty, zs, ö and ü are letters;
    # the long vowels sort with the short ones (ő with ö, ű with ü).
    "hu": (alphabet_with([("c", "cs"), ("d", "dz"), ("dz", "dzs"), ("g", "gy"), ("l", "ly"), ("n", "ny"),
                          ("o", "ö"), ("s", "sz"), ("t", "ty"), ("u", "ü"), ("z", "zs")]),
           {"ő": "ö", "ű": "ü"}, CENTRAL),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for language, (alphabet, folds, code_pages) in LANGUAGES.items():
        with open(os.path.join(here, "lang.%s-utf8" % language), "wb") as f:
            f.write(build(alphabet, folds, code_pages))


if __name__ == "__main__":
    main()
