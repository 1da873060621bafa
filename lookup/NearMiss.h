// Near misses: the headwords within two edits (insertions, deletions,
// substitutions, swaps of neighbours) of a word, or whose beginning is
// within an edit of a longer word's, found without reading every line.
//
// Edits count collation units, compared by code, so that letters a language
// sorts alike (cases, most accents) cost nothing; letters that fold to the
// same base letter ("z" and "ž" in Czech) cost nothing either, and a
// headword reached only through them is a folded match. Of two edits, at
// most one may fall in a headword's first four units.
//
// The walk descends the sparse index as a tree of its first four codes with
// one row of edit distances a level, leaving every branch already too far
// from the word, then reads the groups of lines it keeps, neighbours in one
// read and at most 64 KiB at a time, decoding each line only as far as it
// is compared. It needs no memory beyond that buffer and its candidates.
#ifndef QUILLO_NEAR_MISS_H
#define QUILLO_NEAR_MISS_H

#include "DictionaryText.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NearMiss {
    std::string headword;  // UTF-8, as the first of its lines writes it
    uint64_t offset = 0;   // where its first line starts
    int edits = 0;         // to the whole headword, or to its beginning when prefixOnly
    bool prefixOnly = false;  // the word is near the headword's beginning only
    bool folded = false;      // no edit but letters folded alike
    uint32_t lines = 1;       // lines with this headword: a hint of how common it is
};

// What the walk needs of a dictionary beyond its text: which codes are
// letters and digits, which codes fold to the same letter, and the code of
// the unit at a place of a line, as ihash_charhash gives it, found by its
// first byte alone where that decides it.
class CodeClasses {
public:
    explicit CodeClasses(const DictionaryText &text);
    bool IsWordCode(int32_t code) const { return code > 0 && code < 256 && word[size_t(code)]; }
    uint16_t FoldClass(int32_t code) const { return code >= 0 && code < 256 ? fold[size_t(code)] : 0; }
    int32_t Code(const char *text, uint32_t *used) const;

private:
    const ihash_table &table;
    ihash_fast fast{};
    std::array<bool, 256> word{};
    std::array<uint16_t, 256> fold{};
};

// The collation codes of the units of bytes (in the dictionary's charset)
// up to a tab, a line end or the end, at most max of them; a byte no unit
// matches is code 255.
std::vector<uint8_t> UnitCodes(const ihash_table &t, const char *bytes, size_t n, size_t max);

// The near misses of word (bytes in the dictionary's charset), best first,
// at most limit. Headwords that equal the word or begin with it by code are
// no near misses (the lookup finds them itself). Stops early, with what it
// has, once *cancel is set.
std::vector<NearMiss> FindNearMisses(const DictionaryText &text, const CodeClasses &classes,
                                     const std::string &word, size_t limit,
                                     const std::atomic<bool> *cancel = nullptr);

#endif
