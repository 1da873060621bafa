#!/usr/bin/env python3
"""Writes the collation tables in this folder (lang.<language>-<charset>).

Each line is "unit<TAB>code". Units sharing a code sort alike (upper and lower
case, and letters folded onto their base letter); every code lies in 1..254.
Multi-character units ("ch") come first, since the first unit that matches
wins. Run it from anywhere; it rewrites the tables next to itself.
"""
import os
import sys
import unicodedata

ASCII_SYMBOLS = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"
# Typographic marks that turn up in headwords of dictionaries kept in UTF-8
# or in Windows code pages.
EXTRA_SYMBOLS = "\u2018\u2019\u201a\u201c\u201d\u201e\u2013\u2014\u2026\u2020\u2021\u2030\u2039\u203a\u2022\u20ac\u2122"


def same_length_upper(letter):
    """The capital of a letter, unless it has none of one character (ß)."""
    up = letter.upper()
    return [up] if up != letter and len(up) == len(letter) else []


def letter_groups(alphabet, folds):
    """alphabet: base letters in order, each with the letters that follow it as
    units of their own; folds: letter -> base letter it sorts with."""
    groups = []
    for unit in alphabet:
        if len(unit) == 2:
            members = [unit, unit[0].upper() + unit[1], unit.upper(), unit[0] + unit[1].upper()]
        else:
            members = [unit] + same_length_upper(unit)
        for f, base in folds.items():
            if base == unit:
                members += [f] + same_length_upper(f)
        groups.append(members)
    return groups


LATIN_BASE = list("abcdefghijklmnopqrstuvwxyz")

# English and German: letters with accents and umlauts sort with their base
# letter, as in dictionaries of both languages; the letters that have no base
# letter follow the one they are written like.
WEST_FOLDS = {
    "à": "a", "á": "a", "â": "a", "ã": "a", "ä": "a", "å": "a",
    "ç": "c", "ð": "d",
    "è": "e", "é": "e", "ê": "e", "ë": "e",
    "ì": "i", "í": "i", "î": "i", "ï": "i",
    "ñ": "n",
    "ò": "o", "ó": "o", "ô": "o", "õ": "o", "ö": "o", "ø": "o",
    "ù": "u", "ú": "u", "û": "u", "ü": "u",
    "ý": "y", "ÿ": "y",
    "š": "s", "ž": "z",
}
WEST_ALPHABET = ["a", "æ", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
                 "œ", "p", "q", "r", "s", "ß", "t", "þ", "u", "v", "w", "x", "y", "z"]

# English text in the Central European code page (English-Czech
# dictionaries): every letter sorts with its base letter.
ENGLISH_LATIN2_FOLDS = dict(WEST_FOLDS)
ENGLISH_LATIN2_FOLDS.update({"č": "c", "ď": "d", "ě": "e", "ň": "n", "ř": "r", "ť": "t", "ů": "u"})

# Czech: "ch" is one letter after "h"; letters with diacritics come right
# after their base letter in the order of the Czech alphabet. Letters of
# other languages in the same code page sort with their base letter.
CZECH_ALPHABET = ["a", "á", "b", "c", "č", "d", "ď", "e", "é", "ě", "f", "g", "h", "ch", "i", "í",
                  "j", "k", "l", "m", "n", "ň", "o", "ó", "p", "q", "r", "ř", "s", "š", "ß", "t",
                  "ť", "u", "ú", "ů", "v", "w", "x", "y", "ý", "z", "ž"]
CZECH_FOLDS = {
    "ä": "a", "ą": "a", "ă": "a", "â": "a",
    "ć": "c", "ç": "c", "đ": "d",
    "ë": "e", "ę": "e", "î": "i",
    "ĺ": "l", "ľ": "l", "ł": "l", "ń": "n",
    "ô": "o", "ö": "o", "ő": "o", "ŕ": "r",
    "ś": "s", "ş": "s", "ţ": "t", "ü": "u", "ű": "u",
    "ź": "z", "ż": "z",
}


def is_letter(ch):
    """Letters of an alphabet; ordinal signs, the micro sign and the florin
    sign count as symbols."""
    return unicodedata.category(ch) in ("Lu", "Ll") and ch not in "\u00aa\u00ba\u00b5\u0192"


def encodable(text, charset):
    try:
        text.encode(charset)
        return True
    except UnicodeEncodeError:
        return False


def high_symbols(repertoire_charset):
    """Non-letter characters of the upper half of an 8-bit code page."""
    out = []
    for b in range(0x80, 0x100):
        try:
            ch = bytes([b]).decode(repertoire_charset)
        except UnicodeDecodeError:
            continue
        # The soft hyphen is not printable to Python but stands in text.
        if is_letter(ch) or ch.isspace() or not (ch.isprintable() or ch == "\u00ad"):
            continue
        out.append(ch)
    return out


def build(alphabet, folds, repertoire, charset, extra_symbols):
    """Returns the lines of a table: groups of units, one code per group."""
    symbols = list(ASCII_SYMBOLS)
    for ch in high_symbols(repertoire) + list(extra_symbols):
        if ch not in symbols:
            symbols.append(ch)
    groups = [[" ", "\u00a0"]] + [[s] for s in symbols] + [[d] for d in "0123456789"]
    groups += letter_groups(alphabet, folds)

    lines_multi, lines_single = [], []
    seen = set()
    for code, members in enumerate(groups, start=1):
        for unit in members:
            if unit in seen or not all(encodable(u, repertoire) for u in unit):
                continue
            if not encodable(unit, charset):
                continue
            seen.add(unit)
            raw = unit.encode(charset)
            (lines_multi if len(unit) > 1 else lines_single).append(raw + b"\t" + str(code).encode() + b"\n")
    for b in range(0x80, 0x100):
        try:
            ch = bytes([b]).decode(repertoire)
        except UnicodeDecodeError:
            continue
        if is_letter(ch) and ch not in seen:
            sys.exit("%s: letter %s has no unit" % (charset, ch))
    if len(groups) > 254:
        sys.exit("too many collation codes: %d" % len(groups))
    return b"".join(lines_multi + lines_single)


TABLES = [
    # file suffix, alphabet, folds, repertoire code page, file charset, extra symbols
    ("cs-iso8859-2", CZECH_ALPHABET, CZECH_FOLDS, "iso8859-2", "iso8859-2", ""),
    ("cs-utf8", CZECH_ALPHABET, CZECH_FOLDS, "iso8859-2", "utf-8", EXTRA_SYMBOLS),
    ("cs-cp1250", CZECH_ALPHABET, CZECH_FOLDS, "cp1250", "cp1250", ""),
    ("en-iso8859-2", WEST_ALPHABET, None, "iso8859-2", "iso8859-2", ""),
    ("en-iso8859-1", WEST_ALPHABET, WEST_FOLDS, "iso8859-1", "iso8859-1", ""),
    ("en-utf8", WEST_ALPHABET, WEST_FOLDS, "cp1252", "utf-8", EXTRA_SYMBOLS),
    ("de-iso8859-1", WEST_ALPHABET, WEST_FOLDS, "iso8859-1", "iso8859-1", ""),
    ("de-utf8", WEST_ALPHABET, WEST_FOLDS, "cp1252", "utf-8", EXTRA_SYMBOLS),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for suffix, alphabet, folds, repertoire, charset, extra in TABLES:
        if folds is None:
            folds = dict(ENGLISH_LATIN2_FOLDS, **CZECH_FOLDS)
        with open(os.path.join(here, "lang." + suffix), "wb") as f:
            f.write(build(alphabet, folds, repertoire, charset, extra))


if __name__ == "__main__":
    main()
