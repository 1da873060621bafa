/*
 * Opens one dictionary for lookups and finds lines in its sorted text by collation key. Open sets
 * up the character conversion, the collation table and the index, then the text. A search hashes
 * its key, FindEntry picks the index entry, Group turns that into a bounded byte range, and
 * FirstAtOrAfter narrows the range by reading lines. Keys are computed from the raw file bytes;
 * Decode converts a line to UTF-8 once it is chosen. The index is held in memory while the text is
 * read on demand by offset.
 */
#include "DictionaryText.h"

#include "Charset.h"
#include "RegularFile.h"
#include "Utf8.h"
#include "collation_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The recode pairs chained into one table, as replacing each pair's first
// byte by its second over the whole text, pair after pair, would do.
std::array<char, 256> ChainPairs(const std::vector<std::pair<char, char>> &pairs, bool reverse)
{
    // The table starts as the identity and each pair rewrites the results so far, so order
    // matters: with the pairs (a, b) and (b, c), both a and b end as c.
    std::array<char, 256> t;
    for (int b = 0; b < 256; b++)
        t[size_t(b)] = char(b);
    for (const auto &p : pairs) {
        const char from = reverse ? p.second : p.first, to = reverse ? p.first : p.second;
        for (char &x : t)
            if (x == from)
                x = to;
    }
    return t;
}

// Reads up to size bytes at offset: how many there were.
size_t ReadUpTo(int fd, uint64_t offset, char *to, size_t size)
{
    size_t got = 0;
    while (got < size) {
        // pread takes its own offset and leaves the descriptor's position alone, so concurrent
        // readers do not disturb each other. End of file and an error both end the loop, and the
        // caller sees either as a count below size.
        const ssize_t n = pread(fd, to + got, size - got, off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

ReadBytes::~ReadBytes()
{
    Release();
}

void ReadBytes::Release()
{
    // Unmapping needs the address mmap gave; bytes may point further in, at a huge page boundary.
    // Clearing the fields lets Release run again, as after a failed Read and then in the
    // destructor.
    if (mapping)
        munmap(mapping, mapped);
    mapping = nullptr;
    bytes = nullptr;
    mapped = 0;
}

bool ReadBytes::Read(int fd, size_t n)
{
    Release();
    // Room for n bytes from a huge page's boundary on: pages never touched
    // cost nothing, and a small file is read into small pages.
    const bool huge = n >= 2 * kHugePage;
    mapped = n + (huge ? kHugePage : 0);
    mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // MAP_FAILED is not a null pointer, so it must be cleared or Release would try to unmap it. A
    // length of 0 ends here too, since mmap refuses it.
    if (mapping == MAP_FAILED) {
        mapping = nullptr;
        mapped = 0;
        return false;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapping);
    bytes = static_cast<unsigned char *>(mapping);
    if (huge) {
        // The outer remainder keeps an aligned start where it is. A mapping that begins 4096 bytes
        // past a boundary moves up by 2093056 bytes, which the extra huge page leaves room for.
        bytes += (kHugePage - start % kHugePage) % kHugePage;
        madvise(bytes, n / kHugePage * kHugePage, MADV_HUGEPAGE);
    }
    if (ReadUpTo(fd, 0, reinterpret_cast<char *>(bytes), n) != n) {
        Release();
        return false;
    }
    return true;
}

bool TextCodec::Open(const std::string &charset, const std::vector<std::pair<char, char>> &recode)
{
    toFile = ChainPairs(recode, true);
    toDisplay = ChainPairs(recode, false);
    utf8 = IsUtf8Charset(charset);
    if (utf8)
        return true;
    const ByteCharacters *codes = CharactersOfBytes(charset);
    if (codes == nullptr)
        return false;
    charOfByte = *codes;
    // Where two bytes stand for the same character, the lower byte is the one written back; bytes
    // without a character get no entry.
    byteOfChar.clear();
    for (int b = 0; b < 256; b++)
        if (charOfByte[size_t(b)] != kNoCharacter && !byteOfChar.count(charOfByte[size_t(b)]))
            byteOfChar[charOfByte[size_t(b)]] = char(b);
    return true;
}

bool TextCodec::FromUtf8(const std::string &text, std::string *bytes) const
{
    // Encodes first and recodes afterwards, the mirror of ToUtf8. When a character has no byte,
    // *bytes keeps the part converted so far, so use it only after true.
    bytes->clear();
    if (utf8) {
        *bytes = text;
    } else {
        for (size_t i = 0, len; i < text.size(); i += len) {
            const uint32_t c = DecodeUtf8At(text, i, &len);
            const auto hit = byteOfChar.find(c);
            if (c == kNoCharacter || hit == byteOfChar.end())
                return false;
            bytes->push_back(hit->second);
        }
    }
    for (char &c : *bytes)
        c = toFile[static_cast<unsigned char>(c)];
    return true;
}

std::string TextCodec::ToUtf8(const std::string &bytes) const
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const char shown = toDisplay[static_cast<unsigned char>(c)];
        if (utf8) {
            out.push_back(shown);
            continue;
        }
        const uint32_t cp = charOfByte[static_cast<unsigned char>(shown)];
        AppendUtf8(cp == kNoCharacter ? 0xFFFD : cp, &out);
    }
    return out;
}

DictionaryText::~DictionaryText()
{
    if (fd >= 0)
        close(fd);
    if (collationLoaded)
        ihash_close(&collation);
}

bool DictionaryText::Open(const DictionaryDescriptor &d, const std::vector<std::pair<char, char>> &recode,
                          std::string *error)
{
    // Expects a fresh object: fd and the collation table are replaced here but released only in
    // the destructor.
    if (!codec.Open(d.charset, d.charsetNamed ? std::vector<std::pair<char, char>>() : recode)) {
        *error = "unknown charset " + d.charset;
        return false;
    }
    ihash_init(&collation);
    // Set before the load, so that the destructor closes the table even when loading fails.
    collationLoaded = true;
    if (!LoadCollationFile(d.collationPath, &collation).units) {
        *error = "no collation table " + d.collationPath;
        return false;
    }
    ihash_fast_init(&collation, &fast);

    const std::string indexPath = d.basePath + ".ind";
    mode_t type = 0;
    const int ifd = OpenRegularFd(indexPath, &type);
    struct stat st;
    if (ifd < 0 || fstat(ifd, &st) != 0 || st.st_size < 16 || (st.st_size - 4) % 12 != 0) {
        if (ifd >= 0)
            close(ifd);
        *error = ifd < 0 ? "no index " + indexPath : "damaged index " + indexPath;
        return false;
    }
    // The count first, so that a damaged header costs no read of the rest;
    // then all of it, read rather than mapped: a mapped file cut short
    // while open would end the program at the next access past its end.
    char count[4];
    uint32_t last = 0;
    if (ReadUpTo(ifd, 0, count, 4) == 4)
        std::memcpy(&last, count, 4);
    // The header holds the last index, not the count: a file of 40 bytes has (40 - 4) / 12 = 3
    // entries and must say 2. The sum is done in 64 bits so that an all-ones value cannot wrap to
    // 0.
    if (uint64_t(last) + 1 != uint64_t(st.st_size - 4) / 12) {
        close(ifd);
        *error = "damaged index " + indexPath;
        return false;
    }
    const bool read = index.Read(ifd, size_t(st.st_size));
    close(ifd);
    if (!read) {
        *error = "cannot read " + indexPath;
        return false;
    }
    entryCount = last + 1;

    fd = OpenRegularFd(d.basePath + ".txt", &type);
    if (fd >= 0 && fstat(fd, &st) == 0)
        textBytes = uint64_t(st.st_size);
    return true;
}

uint32_t DictionaryText::Field(uint32_t e, int column) const
{
    uint32_t v;
    // Entry 3, column 1 is at byte 4 + 36 + 4 = 44. Nothing is range-checked, so e must be below
    // entryCount.
    std::memcpy(&v, index.data() + 4 + size_t(e) * 12 + size_t(column) * 4, 4);
    return v;
}

ihash_key DictionaryText::KeyOf(const std::string &bytes) const
{
    ihash_key key;
    ihash_gethash(&collation, &key, bytes.c_str(), 0);
    return key;
}

uint32_t DictionaryText::FindEntry(uint32_t hash) const
{
    // Entry 0 is never tested, which is why it is the answer for a hash below all others. With
    // hashes 10, 20, 30 and a search for 25, lo moves to 1, hi to 2, and 1 is returned.
    uint32_t lo = 0, hi = entryCount;  // the answer lies in [lo, hi)
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (EntryHash(mid) <= hash)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

std::pair<uint64_t, uint64_t> DictionaryText::Group(uint32_t e) const
{
    const uint64_t begin = std::min<uint64_t>(Field(e, 1), textBytes);
    uint64_t end = e + 1 < entryCount ? std::min<uint64_t>(Field(e + 1, 1), textBytes) : textBytes;
    // The outer max turns offsets that go back into an empty range: a group at 900 whose successor
    // says 400 gives {900, 900}.
    end = std::max(begin, std::min(end, begin + kMaxGroupBytes));
    return {begin, end};
}

bool DictionaryText::Read(uint64_t from, uint64_t to, std::string *out) const
{
    out->clear();
    if (fd < 0 || from >= to)
        return fd >= 0;
    reads.fetch_add(1, std::memory_order_relaxed);
    out->resize(size_t(to - from));
    // Cut to what was really read. An error or the end of the text still returns true, so callers
    // test for an empty chunk.
    out->resize(ReadUpTo(fd, from, &(*out)[0], out->size()));
    return true;
}

bool DictionaryText::LineAt(uint64_t pos, std::string *raw, uint64_t *next) const
{
    raw->clear();
    std::string chunk;
    for (uint64_t at = pos;; at += chunk.size()) {
        const uint64_t want = raw->size() < 4096 ? 4096 : 65536;
        if (!Read(at, at + want, &chunk) || chunk.empty()) {
            *next = at;
            return !raw->empty() || at > pos;
        }
        const size_t nl = chunk.find('\n');
        const size_t take = nl == std::string::npos ? chunk.size() : nl;
        // Bytes past kMaxLineBytes are dropped but still scanned, because *next must lie after the
        // real newline.
        if (raw->size() < kMaxLineBytes)
            raw->append(chunk, 0, std::min(take, kMaxLineBytes - raw->size()));
        if (nl != std::string::npos) {
            *next = at + nl + 1;
            if (!raw->empty() && raw->back() == '\r')
                raw->pop_back();
            return true;
        }
    }
}

uint64_t DictionaryText::NextLineStart(uint64_t pos, uint64_t end) const
{
    std::string chunk;
    for (uint64_t at = pos; at < end; at += chunk.size()) {
        if (!Read(at, std::min(end, at + 4096), &chunk) || chunk.empty())
            return end;
        const size_t nl = chunk.find('\n');
        if (nl != std::string::npos)
            return at + nl + 1;
    }
    return end;
}

bool DictionaryText::FirstAtOrAfter(const ihash_key &key, TextLine *line) const
{
    if (fd < 0 || entryCount == 0)
        return false;
    uint32_t e = FindEntry(ihash_hash2ulong(&key));
    auto [lo, hi] = Group(e);
    // Bisect a large group by bytes: lo always starts a line that sorts
    // before key or is the group's first.
    while (hi - lo > 16384) {
        // NextLineStart looks for a newline from the middle on, so mid is a line start above lo
        // and the range shrinks on each pass. When no line starts before hi, the scan below takes
        // over.
        const uint64_t mid = NextLineStart(lo + (hi - lo) / 2, hi);
        std::string raw;
        uint64_t next;
        if (mid >= hi || !LineAt(mid, &raw, &next))
            break;
        ihash_key k;
        ihash_fast_gethash(&collation, &fast, &k, raw.c_str());
        if (hashcmp(&k, &key) < 0)
            lo = mid;
        else
            hi = mid;
    }
    std::string raw;
    uint64_t next;
    // The scan is not stopped at hi: a key above the whole group is answered from the lines that
    // follow it.
    for (uint64_t pos = lo; LineAt(pos, &raw, &next); pos = next) {
        ihash_key k;
        ihash_fast_gethash(&collation, &fast, &k, raw.c_str());
        if (hashcmp(&k, &key) >= 0 || next >= textBytes) {
            *line = Decode(pos, raw);
            return true;
        }
        if (next == pos || next > lo + kMaxGroupBytes)
            break;
    }
    return false;
}

TextLine DictionaryText::Decode(uint64_t offset, const std::string &raw) const
{
    TextLine line;
    line.offset = offset;
    // Fields are split on the raw bytes, before recoding. A line without a tab is all headword,
    // and anything after a second tab is ignored.
    const size_t tab = raw.find('\t');
    line.headword = codec.ToUtf8(raw.substr(0, tab));
    if (tab != std::string::npos) {
        const size_t second = raw.find('\t', tab + 1);
        line.translation = codec.ToUtf8(raw.substr(tab + 1, second == std::string::npos ? second : second - tab - 1));
    }
    return line;
}
