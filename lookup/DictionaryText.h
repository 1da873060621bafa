// One dictionary read for lookups without a window: its binary index read
// into memory, its collation table, its text read through one descriptor, and
// the bytes of its charset turned into UTF-8 and back. Lines are named by
// where they start in the text.
//
// Outside input: a damaged index (a count that does not match its size,
// offsets past the text or going back) fails the open or is read no further
// than the text and a bounded group; a text cut short reads less.
#ifndef QUILLO_DICTIONARY_TEXT_H
#define QUILLO_DICTIONARY_TEXT_H

#include "DictionaryDescriptor.h"
#include "ihash.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// A dictionary's charset as the configuration names it (empty: ISO-8859-1),
// with the recode pairs in force for it.
class TextCodec {
public:
    // False for a charset the charset library does not know, as the
    // viewer's model refuses it too.
    bool Open(const std::string &charset, const std::vector<std::pair<char, char>> &recode);
    // The dictionary's bytes of UTF-8 text; false when a character has none.
    bool FromUtf8(const std::string &utf8, std::string *bytes) const;
    std::string ToUtf8(const std::string &bytes) const;
    bool IsUtf8() const { return utf8; }

private:
    bool utf8 = false;
    std::array<uint32_t, 256> charOfByte{};     // 8-bit: code point of each byte; kNoCharacter none
    std::unordered_map<uint32_t, char> byteOfChar;
    std::array<char, 256> toFile{}, toDisplay{};  // the recode pairs, chained
};

// A file's first bytes read into memory of the program's own, so that
// later changes to the file touch nothing. Many MiB are asked for in huge
// pages: reading them then costs a few page faults, not thousands.
class ReadBytes {
public:
    ReadBytes() = default;
    ~ReadBytes();
    ReadBytes(const ReadBytes &) = delete;
    ReadBytes &operator=(const ReadBytes &) = delete;

    // The first n bytes of fd; false, holding none, when they cannot all be
    // read.
    bool Read(int fd, size_t n);
    const unsigned char *data() const { return bytes; }

private:
    void Release();

    unsigned char *bytes = nullptr;
    void *mapping = nullptr;
    size_t mapped = 0;
};

// One line of the text: where it starts and its two fields in UTF-8.
struct TextLine {
    uint64_t offset = 0;
    std::string headword, translation;
};

class DictionaryText {
public:
    static constexpr uint64_t kMaxGroupBytes = 16u << 20;  // most bytes read as one group
    static constexpr size_t kMaxLineBytes = 65536;         // bytes of a line kept

    DictionaryText() = default;
    ~DictionaryText();
    DictionaryText(const DictionaryText &) = delete;
    DictionaryText &operator=(const DictionaryText &) = delete;

    // False, with *error saying why, when the index is missing or damaged,
    // the collation table missing or the charset unknown. A missing text
    // file opens and finds nothing.
    bool Open(const DictionaryDescriptor &d, const std::vector<std::pair<char, char>> &recode,
              std::string *error);

    const TextCodec &Codec() const { return codec; }
    const ihash_table &Collation() const { return collation; }

    // The sort key of bytes in the dictionary's charset.
    ihash_key KeyOf(const std::string &bytes) const;

    // The index: entries in order, each the packed first four codes of its
    // group and where the group starts; Group gives its bytes, bounded.
    uint32_t EntryCount() const { return entryCount; }
    uint32_t EntryHash(uint32_t e) const { return Field(e, 0); }
    // The entry with the greatest hash not above hash (0 when none is).
    uint32_t FindEntry(uint32_t hash) const;
    std::pair<uint64_t, uint64_t> Group(uint32_t e) const;
    // Whether entry e stands for lines before the first keyed line.
    bool Unkeyed(uint32_t e) const { return Field(e, 2) == UINT32_MAX; }

    // The bytes [from, to) of the text; fewer at its end or on an error.
    bool Read(uint64_t from, uint64_t to, std::string *out) const;
    // How many reads of the text were asked for since the open, on every
    // thread: what a lookup costs, in reads.
    uint64_t Reads() const { return reads.load(std::memory_order_relaxed); }

    // The first line whose key is not below key, bisecting a large group
    // instead of reading it whole. False when there is none.
    bool FirstAtOrAfter(const ihash_key &key, TextLine *line) const;

    // Lines from offset on while accept (given each line's raw bytes and key)
    // says so, at most max lines and kMaxGroupBytes bytes.
    template <class Accept>
    std::vector<TextLine> LinesFrom(uint64_t offset, size_t max, Accept accept) const;

    // A raw line split into UTF-8 fields.
    TextLine Decode(uint64_t offset, const std::string &raw) const;

private:
    uint32_t Field(uint32_t e, int column) const;
    // The start of the first line at or after pos within [pos, end).
    uint64_t NextLineStart(uint64_t pos, uint64_t end) const;
    // Reads the line at pos (cut at kMaxLineBytes); false at the end.
    bool LineAt(uint64_t pos, std::string *raw, uint64_t *next) const;

    TextCodec codec;
    ihash_table collation{};
    ihash_fast fast{};
    bool collationLoaded = false;
    ReadBytes index;  // the index file as read at the open
    uint32_t entryCount = 0;
    int fd = -1;            // the text; -1 when missing
    uint64_t textBytes = 0;  // its size when opened
    mutable std::atomic<uint64_t> reads{0};
};

template <class Accept>
std::vector<TextLine> DictionaryText::LinesFrom(uint64_t offset, size_t max, Accept accept) const
{
    std::vector<TextLine> lines;
    std::string raw;
    uint64_t pos = offset, next;
    const uint64_t stop = offset + kMaxGroupBytes;
    while (lines.size() < max && pos < stop && LineAt(pos, &raw, &next)) {
        ihash_key key;
        ihash_fast_gethash(&collation, &fast, &key, raw.c_str());
        if (!accept(raw, key))
            break;
        lines.push_back(Decode(pos, raw));
        pos = next;
    }
    return lines;
}

#endif
