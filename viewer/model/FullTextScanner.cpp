#include "FullTextScanner.h"

#include "TermPattern.h"
#include "TextFold.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The most of a line searched.
constexpr size_t kBlock = size_t(1) << 20;
// The bytes of a piece, the lines that start in which a thread searches at
// a time: large enough that the reads cost little, small enough that a
// cancel is seen within a fraction of a millisecond. Start waits for that
// on the window's thread at every key typed while suggestions are searched.
constexpr size_t kRead = size_t(1) << 18;
// Threads that search pieces at once, at most: a memory-bound search gains
// little from more.
constexpr uint64_t kMaxThreads = 8;

// How many times c occurs in [p, end).
size_t CountByte(const char *p, const char *end, char c)
{
    size_t n = 0;
#ifdef __SSE2__
    const __m128i cc = _mm_set1_epi8(c);
    while (end - p >= 16) {
        // Up to 255 rounds of byte counters, then one sum of them.
        __m128i acc = _mm_setzero_si128();
        for (int k = 0; k < 255 && end - p >= 16; k++, p += 16)
            acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), cc));
        __m128i sum = _mm_sad_epu8(acc, _mm_setzero_si128());
        n += size_t(_mm_cvtsi128_si32(sum)) + size_t(_mm_extract_epi16(sum, 4));
    }
#endif
    for (; p < end; p++)
        n += *p == c;
    return n;
}

// The first place of needle (two bytes or more) in [p, end), or null. Looks
// for its first and last byte sixteen places at a time and compares the
// rest only where both are found.
const char *Find(const char *p, const char *end, const std::string &needle)
{
    const size_t m = needle.size();
    if (size_t(end - p) < m)
        return nullptr;
    if (m == 1)
        return static_cast<const char *>(std::memchr(p, needle[0], size_t(end - p)));
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[0]), last = _mm_set1_epi8(needle[m - 1]);
    while (size_t(end - p) >= m - 1 + 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        for (; mask != 0; mask &= mask - 1) {
            const char *at = p + __builtin_ctz(mask);
            if (std::memcmp(at + 1, needle.data() + 1, m - 2) == 0)
                return at;
        }
        p += 16;
    }
#endif
    return static_cast<const char *>(memmem(p, size_t(end - p), needle.data(), m));
}

// A test of a byte v of the text: (v | mask) == value. A mask of 0x20
// lets one test take a letter in either case.
struct ByteTest {
    uint8_t value;
    uint8_t mask;
};

// The most tests of each set of a key: with more, the lines are folded
// whole instead.
constexpr size_t kMaxKeyTests = 4;
// The bytes counted to tell which key is rarest.
constexpr size_t kKeySample = size_t(1) << 16;

// What a line holds where it holds the needle, to look for in the text as
// it stands: a byte of `first`, followed by one of `second` unless that is
// empty, or a byte of `both`. Each set is a few tests, repeated to a
// length of 1, 2 or 4 (0 for second and both), the lengths the search is
// made for.
struct LineKey {
    std::vector<ByteTest> first, second, both;
    std::string firstBytes, secondBytes, bothBytes;
};

// The tests that take exactly the bytes of set, two bytes that differ in
// 0x20 alone in one test, repeated to the next length the search is made
// for; false when that is more than kMaxKeyTests.
bool TestsOf(const std::array<bool, 256> &set, std::vector<ByteTest> *tests)
{
    tests->clear();
    for (size_t r = 0; r < 256; r++) {
        if (!set[r] || (set[r ^ 0x20] && (r & 0x20)))
            continue;  // taken with its pair
        tests->push_back(set[r ^ 0x20] ? ByteTest{uint8_t(r | 0x20), 0x20} : ByteTest{uint8_t(r), 0});
    }
    if (tests->size() > kMaxKeyTests)
        return false;
    while (!tests->empty() && (tests->size() & (tests->size() - 1)) != 0)
        tests->push_back(tests->back());
    return true;
}

std::string BytesOf(const std::array<bool, 256> &set)
{
    std::string bytes;
    for (size_t r = 0; r < 256; r++)
        if (set[r])
            bytes.push_back(char(r));
    return bytes;
}

// The keys of needle (folded, or exact) whose sets take few tests: one for
// each two bytes in a row, or for its one byte. A leading line feed (a
// headword prefix) is in none: the first line of a piece has none before it.
std::vector<LineKey> KeyChoices(const TextFold &fold, const std::string &needle, bool exact)
{
    std::vector<LineKey> choices;
    const size_t from = needle[0] == '\n' ? 1 : 0;
    auto add = [&](const std::array<bool, 256> &first, const std::array<bool, 256> &second,
                   const std::array<bool, 256> &both) {
        LineKey k;
        if (TestsOf(first, &k.first) && !k.first.empty() && TestsOf(second, &k.second) && TestsOf(both, &k.both)) {
            k.firstBytes = BytesOf(first);
            k.secondBytes = BytesOf(second);
            k.bothBytes = BytesOf(both);
            choices.push_back(std::move(k));
        }
    };
    auto only = [](char b) {
        std::array<bool, 256> set{};
        set[static_cast<unsigned char>(b)] = true;
        return set;
    };
    const std::array<bool, 256> none{};
    if (needle.size() - from == 1) {
        const unsigned char b = static_cast<unsigned char>(needle[from]);
        add(exact ? only(char(b)) : fold.SourcesOf(b), none, none);
        return choices;
    }
    for (size_t i = from; i + 1 < needle.size(); i++) {
        if (exact) {
            add(only(needle[i]), only(needle[i + 1]), none);
            continue;
        }
        const TextFold::PairSources s = fold.SourcesOf(static_cast<unsigned char>(needle[i]),
                                                      static_cast<unsigned char>(needle[i + 1]));
        add(s.first, s.second, s.both);
    }
    return choices;
}

// Of choices, the one likely to stand least often in [p, end), by how often
// its bytes do there; null when there is none.
const LineKey *RarestKey(const std::vector<LineKey> &choices, const char *p, const char *end)
{
    double count[256] = {};
    const double n = double(std::max<ptrdiff_t>(end - p, 1));
    for (; p < end; p++)
        count[static_cast<unsigned char>(*p)]++;
    auto share = [&](const std::string &bytes) {
        double c = 0;
        for (char r : bytes)
            c += count[static_cast<unsigned char>(r)];
        return c;
    };
    const LineKey *best = nullptr;
    double bestCount = 0;
    for (const LineKey &k : choices) {
        const double c = k.second.empty() ? share(k.firstBytes)
                                           : share(k.firstBytes) * share(k.secondBytes) / n + share(k.bothBytes);
        if (!best || c < bestCount) {
            best = &k;
            bestCount = c;
        }
    }
    return best;
}

bool Passes(const std::vector<ByteTest> &tests, char c)
{
    for (const ByteTest &t : tests)
        if ((static_cast<unsigned char>(c) | t.mask) == t.value)
            return true;
    return false;
}

// Whether key stands at p, which is before end.
bool KeyAt(const char *p, const char *end, const LineKey &key)
{
    return (Passes(key.first, *p) && (key.second.empty() || (p + 1 < end && Passes(key.second, p[1])))) ||
           Passes(key.both, *p);
}

#ifdef __SSE2__
// N tests of sixteen bytes at once.
template <size_t N>
struct Tests16 {
    __m128i value[N ? N : 1], mask[N ? N : 1];

    explicit Tests16(const std::vector<ByteTest> &tests)
    {
        for (size_t i = 0; i < N; i++) {
            value[i] = _mm_set1_epi8(char(tests[i].value));
            mask[i] = _mm_set1_epi8(char(tests[i].mask));
        }
    }
    // Bit k for byte k of v that passes one of the tests.
    unsigned Passing(__m128i v) const
    {
        __m128i eq = _mm_setzero_si128();
        for (size_t i = 0; i < N; i++)
            eq = _mm_or_si128(eq, _mm_cmpeq_epi8(_mm_or_si128(v, mask[i]), value[i]));
        return unsigned(_mm_movemask_epi8(eq));
    }
};

// The key's search with its sets' lengths fixed, sixteen bytes at a time,
// counting the line feeds passed on the way: those of [p, the place
// found), or of [p, end) when there is none.
template <size_t NF, size_t NS, size_t NB>
const char *FindKeySized(const char *p, const char *end, const LineKey &key, size_t *lineFeeds)
{
    const Tests16<NF> first(key.first);
    const Tests16<NS> second(key.second);
    const Tests16<NB> both(key.both);
    const __m128i nl = _mm_set1_epi8('\n');
    size_t feeds = 0;
    while (end - p >= 17) {
        // Up to 255 rounds of byte counters of line feeds, then one sum.
        __m128i acc = _mm_setzero_si128();
        unsigned mask = 0;
        for (int k = 0; k < 255 && end - p >= 17; k++, p += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            mask = first.Passing(a);
            if (NS)
                mask &= second.Passing(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1)));
            if (NB)
                mask |= both.Passing(a);
            if (mask != 0) {
                const unsigned before = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, nl))) & ((1u << __builtin_ctz(mask)) - 1);
                feeds += size_t(__builtin_popcount(before));
                break;
            }
            acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(a, nl));
        }
        const __m128i sum = _mm_sad_epu8(acc, _mm_setzero_si128());
        feeds += size_t(_mm_cvtsi128_si32(sum)) + size_t(_mm_extract_epi16(sum, 4));
        if (mask != 0) {
            *lineFeeds = feeds;
            return p + __builtin_ctz(mask);
        }
    }
    for (; p < end; p++) {
        if (KeyAt(p, end, key)) {
            *lineFeeds = feeds;
            return p;
        }
        feeds += *p == '\n';
    }
    *lineFeeds = feeds;
    return nullptr;
}

using KeyFinder = const char *(*)(const char *, const char *, const LineKey &, size_t *);

template <size_t NF, size_t NS>
KeyFinder FinderFor(size_t nb)
{
    switch (nb) {
    case 0: return FindKeySized<NF, NS, 0>;
    case 1: return FindKeySized<NF, NS, 1>;
    case 2: return FindKeySized<NF, NS, 2>;
    default: return FindKeySized<NF, NS, 4>;
    }
}

template <size_t NF>
KeyFinder FinderFor(size_t ns, size_t nb)
{
    switch (ns) {
    case 0: return FinderFor<NF, 0>(nb);
    case 1: return FinderFor<NF, 1>(nb);
    case 2: return FinderFor<NF, 2>(nb);
    default: return FinderFor<NF, 4>(nb);
    }
}
#endif

// The first place in [p, end) where key stands, or null; *lineFeeds gets
// the line feeds before it (or in all of [p, end)).
const char *FindKey(const char *p, const char *end, const LineKey &key, size_t *lineFeeds)
{
#ifdef __SSE2__
    const size_t nf = key.first.size(), ns = key.second.size(), nb = key.both.size();
    const KeyFinder find = nf == 1 ? FinderFor<1>(ns, nb) : nf == 2 ? FinderFor<2>(ns, nb) : FinderFor<4>(ns, nb);
    return find(p, end, key, lineFeeds);
#else
    size_t feeds = 0;
    for (; p < end && !KeyAt(p, end, key); p++)
        feeds += *p == '\n';
    *lineFeeds = feeds;
    return p < end ? p : nullptr;
#endif
}

// Identity of the file searched, to tell whether it changed meanwhile.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {};
    bool Same(const struct stat &st) const
    {
        return st.st_dev == dev && st.st_ino == ino && st.st_size == size && st.st_mtim.tv_sec == mtime.tv_sec &&
               st.st_mtim.tv_nsec == mtime.tv_nsec;
    }
};

// Bytes that keep their room and are not cleared when given more.
class Bytes {
public:
    char *data() { return bytes.get(); }
    const char *data() const { return bytes.get(); }
    // Room for n bytes, keeping the first keep of those held.
    void Reserve(size_t n, size_t keep)
    {
        if (n <= room)
            return;
        std::unique_ptr<char[]> more(new char[n]);
        if (bytes)
            std::memcpy(more.get(), bytes.get(), std::min(keep, room));
        bytes = std::move(more);
        room = n;
    }

private:
    std::unique_ptr<char[]> bytes;
    size_t room = 0;
};

// What the search of one piece of the file found: the lines that start in
// it, counted from its first, and the hits among them.
struct PieceHits {
    std::vector<uint32_t> lines;         // ascending, from 0 for the piece's first line
    std::vector<std::string> headwords;  // of each hit, when wanted
    std::vector<uint8_t> wholeWord;      // of each hit: 1 where the term stands as a whole word
    uint32_t lineCount = 0;              // lines that start in the piece
    ScanState state = ScanState::Done;   // Failed on a read error, Changed on a file cut short
    bool ready = false;                  // found, not yet handed on

    void Clear()
    {
        lines.clear();
        headwords.clear();
        wholeWord.clear();
        lineCount = 0;
        state = ScanState::Done;
        ready = false;
    }
};

// The search of pieces of one file by one thread: piece k holds the lines
// that start in [k * kRead, (k + 1) * kRead). Each is read whole, with the
// byte before it and the rest of its last line (up to kBlock of it). With
// a key, only the lines that hold it are folded (behind a line feed, as a
// headword prefix needs) and searched; without, or where such lines are
// most of the piece, the rest of the piece is folded whole.
class PieceSearch {
public:
    PieceSearch(const ScanRequest &r, const TextFold &f, const std::string &n, const std::vector<LineKey> &k,
                const std::string &wild, bool headwords, int descriptor, uint64_t bytes)
        : req(r), fold(f), needle(n), keyChoices(k), pattern(wild), wantHeadwords(headwords), fd(descriptor), size(bytes)
    {
        if (!pattern.empty())
            fieldPattern = (req.mode == ScanRequest::Mode::HeadwordPrefix ? "" : "*") + pattern + "*";
    }
    void Search(uint64_t piece, PieceHits &out);

private:
    bool Read(uint64_t from, size_t n, size_t at, PieceHits &out);
    size_t LastLineEnd(size_t lastStart, uint64_t from, size_t have, PieceHits &out);
    void SearchLines(const char *p, size_t n, PieceHits &out);
    uint32_t SearchKeyedLines(const char *p, const char *end, PieceHits &out);
    uint32_t SearchFolded(const char *p, const char *end, uint32_t line, PieceHits &out);
    char *Folded(const char *p, size_t n, size_t *m);
    bool LineHolds(const char *start, const char *end, bool *whole);
    bool LineMatches(const char *start, const char *end, const char *at, bool *whole) const;
    void Hit(uint32_t line, bool whole, PieceHits &out);

    const ScanRequest &req;
    const TextFold &fold;
    const std::string &needle;  // the folded term (its longest literal run with wildcards), behind a
                                // line feed for headword prefixes without
    const std::vector<LineKey> &keyChoices;  // as KeyChoices gives them
    const LineKey *key = nullptr;  // the choice rarest in the first piece searched; null: none
    bool keyChosen = false;
    const std::string &pattern; // the folded term with wildcards; empty without
    std::string fieldPattern;   // what a field must match whole: the pattern, with "*" around
    const bool wantHeadwords;
    const int fd;
    const uint64_t size;        // of the file when the search began
    Bytes raw;                  // the piece read
    Bytes work;                 // a line feed and lines folded
    const char *rawAt = nullptr;  // where line rawLine starts in the raw lines, to copy headwords
    const char *rawEnd = nullptr; // the end of the raw lines
    uint32_t rawLine = 0;
};

// Reads [from, from + n) of the file into raw at at; false when it fails
// or the file ends early (then out says why).
bool PieceSearch::Read(uint64_t from, size_t n, size_t at, PieceHits &out)
{
    // Room for a piece and a line of a few KiB after it; more when needed.
    raw.Reserve(std::max(at + n, kRead + 16384), at);
    while (n > 0) {
        ssize_t got = pread(fd, raw.data() + at, n, off_t(from));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            out.state = got < 0 ? ScanState::Failed : ScanState::Changed;
            return false;
        }
        from += uint64_t(got);
        at += size_t(got);
        n -= size_t(got);
    }
    return true;
}

// Where the line that starts at lastStart in raw (which holds have bytes,
// the last from the file's byte from + have - 1) ends: after its line feed,
// at the file's end or kBlock after its start, reading on into raw as far
// as that needs. 0 when a read fails.
size_t PieceSearch::LastLineEnd(size_t lastStart, uint64_t from, size_t have, PieceHits &out)
{
    size_t step = 4096;
    for (;;) {
        const void *nl = std::memchr(raw.data() + lastStart, '\n', have - lastStart);
        if (nl)
            return size_t(static_cast<const char *>(nl) - raw.data()) + 1;
        const uint64_t at = from + have;
        if (at >= size || have - lastStart >= kBlock)
            return std::min(have, lastStart + kBlock);
        const size_t n = size_t(std::min<uint64_t>({step, size - at, kBlock - (have - lastStart)}));
        if (!Read(at, n, have, out))
            return 0;
        have += n;
        step *= 2;
    }
}

void PieceSearch::Search(uint64_t piece, PieceHits &out)
{
    const uint64_t begin = piece * kRead, end = std::min<uint64_t>(begin + kRead, size);
    // The byte before the piece tells whether a line starts at its first.
    const uint64_t from = begin ? begin - 1 : 0;
    const size_t have = size_t(end - from);
    if (!Read(from, have, 0, out))
        return;
    size_t first = 0;
    if (begin) {
        // Not the last byte: a line that starts after it is the next piece's.
        const void *nl = std::memchr(raw.data(), '\n', have - 1);
        if (!nl)
            return;  // inside a line that started before
        first = size_t(static_cast<const char *>(nl) - raw.data()) + 1;
    }
    const void *lastNl = memrchr(raw.data() + first, '\n', have - first);
    size_t stop = have;
    if (raw.data()[have - 1] != '\n' && end < size) {
        const size_t lastStart = lastNl ? size_t(static_cast<const char *>(lastNl) - raw.data()) + 1 : first;
        stop = LastLineEnd(lastStart, from, have, out);
        if (stop == 0)
            return;
    }
    SearchLines(raw.data() + first, stop - first, out);
}

void PieceSearch::SearchLines(const char *p, size_t n, PieceHits &out)
{
    rawAt = p;
    rawEnd = p + n;
    rawLine = 0;
    if (!keyChosen) {
        // A sample of the text tells which bytes are rare in it.
        key = RarestKey(keyChoices, p, p + std::min(n, kKeySample));
        keyChosen = true;
    }
    // Every line ends with a line feed but perhaps the last; folding keeps
    // them all.
    const uint32_t lines = key ? SearchKeyedLines(p, p + n, out) : SearchFolded(p, p + n, 0, out);
    out.lineCount = lines + 1;
}

// Searches the lines of [p, end) that hold the key, one at a time. Once
// such lines prove to be most of the text (a common key), folds the rest
// whole, which costs less than a line at a time. The line feeds before its
// last byte.
uint32_t PieceSearch::SearchKeyedLines(const char *p, const char *end, PieceHits &out)
{
    constexpr size_t kTrial = 16384;  // bytes passed before the lines searched are weighed
    const char *q = p;
    uint32_t line = 0;  // line feeds before q
    size_t keyed = 0;   // bytes of the lines searched
    for (;;) {
        if (size_t(q - p) >= kTrial && keyed > size_t(q - p) / 2)
            return SearchFolded(q, end, line, out);
        size_t feeds;
        const char *c = FindKey(q, end, *key, &feeds);
        line += uint32_t(feeds);
        if (!c)
            return line - (end[-1] == '\n');
        const void *before = memrchr(q, '\n', size_t(c - q));
        const char *start = before ? static_cast<const char *>(before) + 1 : q;
        const void *nl = std::memchr(c, '\n', size_t(end - c));
        const char *lineEnd = nl ? static_cast<const char *>(nl) : end;
        bool whole = false;
        if (LineHolds(start, lineEnd, &whole))
            Hit(line, whole, out);
        if (!nl)
            return line;
        keyed += size_t(lineEnd - start) + 1;
        q = lineEnd + 1;
        if (q == end)
            return line;  // the line feed that ends the piece
        line++;
    }
}

// The fold of [p, p + n) (a copy for an exact search) behind a line feed,
// in work; *m gets its bytes after that line feed.
char *PieceSearch::Folded(const char *p, size_t n, size_t *m)
{
    work.Reserve(1 + TextFold::kMaxGrowth * std::max(n, kRead + 16384), 0);
    char *s = work.data();
    s[0] = '\n';
    if (req.query.exact) {
        std::memcpy(s + 1, p, n);
        *m = n;
    } else {
        *m = fold.FoldInto(p, n, s + 1);
    }
    return s;
}

// Whether the one line [start, end) is a hit; *whole as LineMatches.
bool PieceSearch::LineHolds(const char *start, const char *end, bool *whole)
{
    size_t m;
    const char *s = Folded(start, size_t(end - start), &m);
    const bool atLineStart = needle[0] == '\n';
    const char *hit = Find(atLineStart ? s : s + 1, s + 1 + m, needle);
    return hit && LineMatches(s + 1, s + 1 + m, atLineStart ? hit + 1 : hit, whole);
}

// Folds the lines of [p, end), the first of which is line `line` of the
// piece, whole, and searches them. The line feeds before the piece's last
// byte.
uint32_t PieceSearch::SearchFolded(const char *p, const char *end, uint32_t line, PieceHits &out)
{
    size_t m;
    const char *s = Folded(p, size_t(end - p), &m);
    const char *const foldEnd = s + 1 + m;
    const bool atLineStart = needle[0] == '\n';
    const char *counted = s + 1, *from = atLineStart ? s : s + 1;
    for (;;) {
        const char *hit = Find(from, foldEnd, needle);
        if (!hit)
            break;
        const char *at = atLineStart ? hit + 1 : hit;
        line += uint32_t(CountByte(counted, at, '\n'));
        counted = at;
        const char *lineStart = atLineStart ? at : static_cast<const char *>(memrchr(s, '\n', size_t(at - s))) + 1;
        const void *nl = std::memchr(at, '\n', size_t(foldEnd - at));
        const char *lineEnd = nl ? static_cast<const char *>(nl) : foldEnd;
        bool whole = false;
        if (LineMatches(lineStart, lineEnd, at, &whole))
            Hit(line, whole, out);
        from = lineEnd;
        if (lineEnd == foldEnd)
            break;
    }
    return line + uint32_t(CountByte(counted, foldEnd - 1, '\n'));
}

// Whether the folded line [start, end), where the needle was found at at,
// is a hit: the term lies in the headword or the translation (a third field
// or later is in no column the grid shows), or opens the headword for a
// headword prefix. *whole tells whether it stands there as a whole word, or
// with wildcards whether a word matches it whole.
bool PieceSearch::LineMatches(const char *start, const char *end, const char *at, bool *whole) const
{
    const char *tab = static_cast<const char *>(std::memchr(start, '\t', size_t(end - start)));
    const char *second = tab ? static_cast<const char *>(std::memchr(tab + 1, '\t', size_t(end - tab - 1))) : nullptr;
    const char *headEnd = tab ? tab : end, *fieldsEnd = second ? second : end;
    const bool prefix = req.mode == ScanRequest::Mode::HeadwordPrefix;
    if (pattern.empty()) {
        if (at >= fieldsEnd)
            return false;
        for (const char *q = at; !prefix && q && !*whole; q = Find(q + 1, fieldsEnd, needle))
            *whole = WholeWordAt(start, fieldsEnd, q, needle.size());
        return true;
    }
    const bool utf8 = fold.IsUtf8();
    if (prefix)
        return GlobMatches(start, headEnd, fieldPattern, utf8);
    if (!GlobMatches(start, headEnd, fieldPattern, utf8) && !(tab && GlobMatches(tab + 1, fieldsEnd, fieldPattern, utf8)))
        return false;
    *whole = SomeWordMatches(start, fieldsEnd, pattern, utf8);
    return true;
}

// Keeps line, with its headword taken from the raw lines when wanted.
void PieceSearch::Hit(uint32_t line, bool whole, PieceHits &out)
{
    out.lines.push_back(line);
    out.wholeWord.push_back(whole);
    if (!wantHeadwords)
        return;
    for (; rawLine < line; rawLine++) {
        const void *nl = std::memchr(rawAt, '\n', size_t(rawEnd - rawAt));
        rawAt = nl ? static_cast<const char *>(nl) + 1 : rawEnd;
    }
    size_t len = 0;
    while (rawAt + len < rawEnd && rawAt[len] != '\t' && rawAt[len] != '\n')
        len++;
    out.headwords.emplace_back(rawAt, len);
}

// The cores the last minute's load leaves idle, from 1 to kMaxThreads. On
// a machine already busy, more threads only queue up behind the others, and
// the next key's cancel then waits for them to get a core; one thread is
// seen to stop within its piece.
uint64_t IdleCores()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    double load = 0;
    const double idle = getloadavg(&load, 1) == 1 ? double(cores) - load : double(cores);
    return std::clamp<uint64_t>(idle < 1 ? 1 : uint64_t(idle + 0.5), 1, kMaxThreads);
}

// What the threads of one search share. The threads that search pieces
// hold it too, so that a cancelled or finished search returns without
// waiting for them: each ends by itself after the piece it is in, and the
// last one to leave frees this and closes the file.
struct Pieces {
    Pieces(const ScanRequest &r, const TextFold &f, bool headwords, int descriptor, uint64_t bytes)
        : req(r), fold(f), wantHeadwords(headwords), fd(descriptor), size(bytes)
    {
    }
    ~Pieces() { close(fd); }

    const ScanRequest req;
    const TextFold &fold;  // kept for the run
    std::string needle;
    std::vector<LineKey> keyChoices;  // as KeyChoices gives them
    std::string pattern;   // the folded term when it has wildcards
    const bool wantHeadwords;
    const int fd;
    const uint64_t size;

    std::mutex lock;                     // guards what follows, down to slots' ready flags
    std::condition_variable pieceReady;  // piece `handed` was searched
    std::condition_variable roomFree;    // a piece was handed on, or the search stops
    std::vector<PieceHits> slots;        // piece k waits in slot k % slots.size()
    uint64_t pieces = 0;
    uint64_t taken = 0;                  // pieces a thread has taken
    uint64_t handed = 0;                 // pieces handed on
    std::atomic<bool> stop{false};       // no more pieces are wanted
};

// Takes the next piece, when there is room for it to wait in, and searches
// it; false when none is left or the search stops. With wait, waits for
// room first.
bool SearchNextPiece(Pieces &p, PieceSearch &search, bool wait)
{
    uint64_t k;
    {
        std::unique_lock<std::mutex> hold(p.lock);
        auto room = [&] { return p.stop || p.taken >= p.pieces || p.taken < p.handed + p.slots.size(); };
        if (wait)
            p.roomFree.wait(hold, room);
        if (p.stop || p.taken >= p.pieces || !room())
            return false;
        k = p.taken++;
    }
    PieceHits &found = p.slots[k % p.slots.size()];
    if (!p.stop.load(std::memory_order_relaxed))
        search.Search(k, found);
    bool awaited;
    {
        std::lock_guard<std::mutex> hold(p.lock);
        found.ready = true;
        awaited = k == p.handed;
    }
    // Only the piece to hand on next wakes the search's caller.
    if (awaited)
        p.pieceReady.notify_one();
    return true;
}

// A thread of a search: searches pieces until none is left or the search
// stops.
void SearchPieces(std::shared_ptr<Pieces> shared)
{
    Pieces &p = *shared;
    PieceSearch search(p.req, p.fold, p.needle, p.keyChoices, p.pattern, p.wantHeadwords, p.fd, p.size);
    while (SearchNextPiece(p, search, true)) {
    }
}

// One search of one file: threads of its own search the pieces, taking the
// next one each, and this thread hands their hits on in file order. At most
// kAhead pieces a thread wait to be handed on, so a search that is
// cancelled or has its hits stops within a piece on each thread.
class Scan {
public:
    Scan(const ScanRequest &r, const std::atomic<bool> &c, bool headwords,
         const std::function<void(std::vector<ScanHit> &)> &sink)
        : req(r), cancel(c), wantHeadwords(headwords || r.distinctHeadwords), onHits(sink),
          fold(TextFold::ForCharset(r.charset, r.recode))
    {
    }
    ScanState Run();

private:
    static constexpr size_t kAhead = 4;  // pieces searched ahead of the one handed on, a thread

    ScanState SearchAll();
    PieceHits *Next(uint64_t piece);
    bool HandOn(PieceHits &found);
    bool Full() const { return hits >= req.maxHits || line >= req.rowLimit; }

    const ScanRequest &req;
    const std::atomic<bool> &cancel;
    const bool wantHeadwords;
    const std::function<void(std::vector<ScanHit> &)> &onHits;
    const TextFold *fold;  // null for a charset the model refuses too
    std::shared_ptr<Pieces> shared;
    std::unique_ptr<PieceSearch> ownSearch;  // this thread's, for pieces it searches while it waits

    uint32_t line = 0;  // the line number of the next piece's first line
    uint32_t hits = 0;
    std::vector<ScanHit> batch;
    std::string lastHeadword;  // of the hit before, for distinctHeadwords
    bool haveLast = false;
};

ScanState Scan::Run()
{
    const std::string &term = req.query.term;
    if (fold == nullptr)
        return ScanState::Failed;
    if (term.empty() || term.find_first_of("\n\t") != std::string::npos)
        return ScanState::Done;
    std::string needle = req.query.exact ? term : fold->Fold(term), pattern;
    if (!req.query.exact && HasWildcards(needle)) {
        pattern = needle;
        needle = LongestLiteral(pattern);
        if (needle.empty())
            return ScanState::Done;
    } else if (req.mode == ScanRequest::Mode::HeadwordPrefix) {
        needle.insert(0, 1, '\n');
    }

    // Only a plain file: a pipe or a device could block the open or a read
    // for ever (opening does not wait, for reads from a file never do).
    int fd = open(req.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ScanState::Failed;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ScanState::Failed;
    }
    shared = std::make_shared<Pieces>(req, *fold, wantHeadwords, fd, uint64_t(st.st_size));
    shared->needle = needle;
    shared->keyChoices = KeyChoices(*fold, needle, req.query.exact);
    shared->pattern = pattern;
    FileId id{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    ScanState state = SearchAll();
    if (state == ScanState::Done) {
        struct stat now, named;
        if (fstat(fd, &now) != 0 || !id.Same(now) || stat(req.path.c_str(), &named) != 0 || !id.Same(named))
            state = ScanState::Changed;
    }
    return state;
}

ScanState Scan::SearchAll()
{
    Pieces &p = *shared;
    p.pieces = (p.size + kRead - 1) / kRead;
    const uint64_t wanted = p.req.threads ? std::min<uint64_t>(p.req.threads, kMaxThreads) : IdleCores();
    const size_t threads = size_t(std::min<uint64_t>(wanted, std::max<uint64_t>(p.pieces, 1)));
    p.slots.resize(threads * kAhead);
    // This thread searches too, so that it is running, not asleep, when a
    // cancel comes and sees it after the piece it is in.
    ownSearch = std::make_unique<PieceSearch>(p.req, p.fold, p.needle, p.keyChoices, p.pattern, p.wantHeadwords, p.fd, p.size);
    for (size_t t = 1; t < threads; t++)
        std::thread(SearchPieces, shared).detach();
    ScanState state = ScanState::Done;
    for (uint64_t k = 0; k < p.pieces && !Full(); k++) {
        PieceHits *found = Next(k);
        if (!found) {
            state = ScanState::Cancelled;
            break;
        }
        if (found->state != ScanState::Done) {
            state = found->state;
            break;
        }
        const bool more = HandOn(*found);
        {
            std::lock_guard<std::mutex> hold(p.lock);
            found->Clear();
            p.handed++;
        }
        p.roomFree.notify_one();
        if (!more)
            break;
    }
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.stop = true;
    }
    p.roomFree.notify_all();
    return state;
}

// Piece k once searched; null when the search was cancelled first. Until
// it is, this thread searches the next pieces itself, or waits, looking at
// the cancel every quarter of a millisecond.
PieceHits *Scan::Next(uint64_t piece)
{
    Pieces &p = *shared;
    PieceHits &found = p.slots[piece % p.slots.size()];
    for (;;) {
        if (cancel.load(std::memory_order_relaxed))
            return nullptr;
        {
            std::unique_lock<std::mutex> hold(p.lock);
            if (found.ready)
                return &found;
        }
        if (SearchNextPiece(p, *ownSearch, false))
            continue;
        std::unique_lock<std::mutex> hold(p.lock);
        if (!found.ready)
            p.pieceReady.wait_for(hold, std::chrono::microseconds(250));
    }
}

// Hands on the hits of the next piece; false when no more are wanted.
bool Scan::HandOn(PieceHits &found)
{
    for (size_t i = 0; i < found.lines.size() && !Full(); i++) {
        const uint32_t row = line + found.lines[i];
        if (row >= req.rowLimit)
            break;
        const bool whole = found.wholeWord[i] != 0;
        if (!wantHeadwords) {
            batch.push_back({row, std::string(), whole});
            hits++;
            continue;
        }
        std::string &headword = found.headwords[i];
        if (req.distinctHeadwords && haveLast && headword == lastHeadword)
            continue;
        lastHeadword = headword;
        haveLast = true;
        batch.push_back({row, std::move(headword), whole});
        hits++;
    }
    line = found.lineCount > req.rowLimit - std::min(line, req.rowLimit) ? req.rowLimit : line + found.lineCount;
    if (!batch.empty()) {
        onHits(batch);
        batch.clear();
    }
    return !Full();
}

} // namespace

FullTextQuery FullTextQuery::Parse(const std::string &typed)
{
    FullTextQuery q;
    if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"') {
        q.term = typed.substr(1, typed.size() - 2);
        q.exact = true;
    } else {
        q.term = typed;
    }
    return q;
}

ScanState ScanText(const ScanRequest &req, const std::atomic<bool> &cancel, bool wantHeadwords,
                   const std::function<void(std::vector<ScanHit> &)> &onHits)
{
    Scan scan(req, cancel, wantHeadwords, onHits);
    return scan.Run();
}

std::vector<ScanHit> FindFoldedHeadwords(const std::string &path, const std::string &charset,
                                         const std::string &word, uint32_t n, uint32_t rowLimit,
                                         const std::atomic<bool> *cancel)
{
    ScanRequest req;
    req.path = path;
    req.charset = charset;
    req.query.term = word;
    req.mode = ScanRequest::Mode::HeadwordPrefix;
    req.maxHits = n;
    req.rowLimit = rowLimit;
    req.distinctHeadwords = true;
    std::atomic<bool> never{false};
    std::vector<ScanHit> found;
    ScanText(req, cancel ? *cancel : never, true, [&](std::vector<ScanHit> &b) {
        for (ScanHit &h : b)
            found.push_back(std::move(h));
    });
    return found;
}

std::vector<std::pair<size_t, size_t>> MatchedCharacters(const std::string &cell, const FullTextQuery &query)
{
    const TextFold &fold = TextFold::Utf8();
    // The cell folded a character at a time, and the character each byte
    // of the fold came from.
    std::string folded;
    std::vector<size_t> charOf;
    size_t chars = 0;
    char buf[8];
    for (size_t i = 0; i < cell.size(); chars++) {
        size_t len = 1;
        while (i + len < cell.size() && (static_cast<unsigned char>(cell[i + len]) & 0xC0) == 0x80 && len < 4)
            len++;
        const size_t n = query.exact ? len : fold.FoldInto(cell.data() + i, len, buf);
        folded.append(query.exact ? cell.data() + i : buf, n);
        charOf.insert(charOf.end(), n, chars);
        i += len;
    }
    const std::string term = query.exact ? query.term : fold.Fold(query.term);
    std::vector<std::pair<size_t, size_t>> ranges;
    for (const auto &r : MatchesIn(folded, term, !query.exact, true)) {
        const size_t begin = charOf[r.first], end = charOf[r.second - 1] + 1;
        if (!ranges.empty() && begin < ranges.back().second)  // within one character's fold ("ß")
            ranges.back().second = std::max(ranges.back().second, end);
        else
            ranges.emplace_back(begin, end);
    }
    return ranges;
}

FullTextScanner::~FullTextScanner()
{
    Cancel();
}

void FullTextScanner::Start(const ScanRequest &req, std::function<void()> onProgress)
{
    Cancel();
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<uint32_t>().swap(wholeRows);
        std::vector<uint32_t>().swap(rows);
        state = ScanState::Running;
        generation++;
    }
    cancel.store(false);
    worker = std::thread(&FullTextScanner::Run, this, req, std::move(onProgress));
}

void FullTextScanner::Cancel()
{
    cancel.store(true);
    Wait();
}

void FullTextScanner::Wait()
{
    if (worker.joinable())
        worker.join();
}

void FullTextScanner::Run(ScanRequest req, std::function<void()> onProgress)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point told{};
    bool firstScreen = false;
    ScanState s = ScanText(req, cancel, false, [&](std::vector<ScanHit> &b) {
        size_t count;
        {
            std::lock_guard<std::mutex> hold(lock);
            for (const ScanHit &h : b)
                (h.wholeWord ? wholeRows : rows).push_back(h.row);
            count = wholeRows.size() + rows.size();
        }
        if (!onProgress)
            return;
        Clock::time_point now = Clock::now();
        if ((!firstScreen && count >= kFirstScreen) || now - told >= std::chrono::milliseconds(kProgressMs)) {
            firstScreen = firstScreen || count >= kFirstScreen;
            told = now;
            onProgress();
        }
    });
    {
        std::lock_guard<std::mutex> hold(lock);
        if (s == ScanState::Changed) {
            std::vector<uint32_t>().swap(wholeRows);
            std::vector<uint32_t>().swap(rows);
        }
        wholeRows.shrink_to_fit();
        rows.shrink_to_fit();
        state = s;
    }
    if (onProgress)
        onProgress();
}

ScanState FullTextScanner::State() const
{
    std::lock_guard<std::mutex> hold(lock);
    return state;
}

uint32_t FullTextScanner::Generation() const
{
    std::lock_guard<std::mutex> hold(lock);
    return generation;
}

size_t FullTextScanner::HitCount() const
{
    std::lock_guard<std::mutex> hold(lock);
    return wholeRows.size() + rows.size();
}

uint32_t FullTextScanner::RowOf(size_t i) const
{
    if (i < wholeRows.size())
        return wholeRows[i];
    i -= wholeRows.size();
    return i < rows.size() ? rows[i] : kNoRow;
}

uint32_t FullTextScanner::Hit(size_t i) const
{
    std::lock_guard<std::mutex> hold(lock);
    return RowOf(i);
}

std::vector<uint32_t> FullTextScanner::Hits(size_t from, size_t n) const
{
    std::lock_guard<std::mutex> hold(lock);
    const size_t count = wholeRows.size() + rows.size();
    std::vector<uint32_t> out;
    for (size_t i = from; i < count && i - from < n; i++)
        out.push_back(RowOf(i));
    return out;
}

size_t FullTextScanner::HitBytes() const
{
    std::lock_guard<std::mutex> hold(lock);
    return (wholeRows.capacity() + rows.capacity()) * sizeof(uint32_t);
}
