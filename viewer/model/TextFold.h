// Folding of dictionary text for searches that ignore case and diacritics:
// each character becomes its base letters in lower case ("Ž" gives "z", "ß"
// gives "ss"), written in the dictionary's own bytes. Line feeds and tabs
// stay as they are and nothing else folds into them, so folded text keeps
// the lines and fields of the text it came from.
//
// The tables are built once per charset and kept for the run. An 8-bit
// charset folds by the character of each byte as the charset library reads
// it; UTF-8 folds the Latin, Greek and Cyrillic letters of two-byte
// characters (and capital sharp s) and keeps every other byte as it is.
#ifndef QUILLO_TEXT_FOLD_H
#define QUILLO_TEXT_FOLD_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Charset.h"

class TextFold {
public:
    // Folded text is at most this many times as long as the text folded.
    static constexpr size_t kMaxGrowth = 2;

    // The fold of a dictionary's charset as the configuration names it; empty
    // means ISO-8859-1. Null for a name the charset library does not know,
    // as the model refuses to open such a dictionary. Safe to call from any
    // thread.
    static const TextFold *ForCharset(const std::string &charset);
    // The same fold after a map of the file's bytes: recode[b] is the byte
    // shown for byte b (256 bytes; empty is no map). Text is folded as the
    // grid shows it, so a letter the map brings into the charset folds too.
    static const TextFold *ForCharset(const std::string &charset, const std::string &recode);
    // The fold of UTF-8, which every caller may take.
    static const TextFold &Utf8();

    bool IsUtf8() const { return utf8; }

    // Writes the folded form of [p, p + n) to out, which has room for
    // kMaxGrowth * n bytes, and returns the bytes written. Bytes that are no
    // character of the charset (a UTF-8 sequence cut short, say) are kept.
    size_t FoldInto(const char *p, size_t n, char *out) const;
    std::string Fold(const std::string &text) const;

    // The bytes of text whose fold can give byte b: where a line folds to
    // something that holds b, the line holds one of these (true) bytes. A
    // search looks for them in the text as it stands and folds only the
    // lines that hold one.
    std::array<bool, 256> SourcesOf(unsigned char b) const;
    // The same for two bytes in a row, x then y: where a line folds to
    // something that holds them, the line holds a byte of `first` followed
    // by one of `second`, or a byte of `both`.
    struct PairSources {
        std::array<bool, 256> first{}, second{}, both{};
    };
    PairSources SourcesOf(unsigned char x, unsigned char y) const;

    // The bytes of UTF-8 text (as the window hands typed words over) in this
    // charset; false when a character has no byte in it. With foldMissing,
    // such a character is written as its folded form where that has bytes
    // ("ø" as "o" in windows-1250), which a folded search finds alike.
    bool FromUtf8(const std::string &utf8Text, std::string *out, bool foldMissing = false) const;

private:
    explicit TextFold(const ByteCharacters *codes);  // null: UTF-8
    void BuildUtf8();
    void BuildEightBit(const ByteCharacters &codes);
    void ComposeRecode(const std::string &recode);
    void FillOneByteFold();
    size_t FoldUtf8(const char *p, size_t n, char *out) const;
    size_t FoldEightBit(const char *p, size_t n, char *out) const;

    // What one byte or character folds to: up to two bytes, first byte in
    // the low half of `bytes`.
    struct Folded {
        uint16_t bytes = 0;
        uint8_t len = 0;
    };

    bool utf8 = false;
    bool asciiLowersOnly = true;             // the ASCII half folds to its lower case alone
    std::string recodeMap;                   // UTF-8: the map applied before folding; empty: none
    std::array<Folded, 256> byteFold{};      // 8-bit: every byte; UTF-8: the ASCII half
    std::array<uint8_t, 256> oneByteFold{};  // 8-bit: the fold of a byte that folds to one byte
    std::array<uint8_t, 256> foldsToTwo{};   // 8-bit: 1 where the fold is two bytes
    ByteCharacters codeOfByte{};             // 8-bit: the character of each byte, or kNoCharacter
    std::vector<Folded> twoByteFold;         // UTF-8: U+0080 to U+07FF
};

#endif
