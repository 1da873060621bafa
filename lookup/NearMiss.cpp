#include "NearMiss.h"

#include "TextFold.h"
#include "Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr int kMaxEdits = 2;
constexpr size_t kMaxUnits = 32;                         // units of the word compared
constexpr size_t kMaxDepth = kMaxUnits + kMaxEdits + 1;  // units of a headword compared
constexpr size_t kKeepBest = 256;                        // candidates kept while walking
constexpr uint8_t kFar = 100;
// Readers seldom miss the beginning of a word: of two edits at most one
// falls in a headword's first kHeadUnits units, and a headword that begins
// with another letter than the word is at most one edit away. For a word
// long enough for two edits, that letter is the word's second (a swap, a
// letter typed before the first), one left out before the first, or one
// typed for the first with the next letters of the beginning as typed.
// Every edit allowed there multiplies the groups of the index the walk reads.
constexpr size_t kHeadUnits = 4;
// Groups kept by the walk are read together when no more than this many
// bytes lie between them, at most kRunBytes at once.
constexpr uint64_t kJoinGapBytes = 1024;
constexpr uint64_t kRunBytes = 64 * 1024;

// Edits a word of n units may be away from a whole headword, and from the
// beginning of a longer one: one edit in a short word already reaches
// too many others.
int WholeEdits(size_t n) { return n >= 5 ? 2 : n >= 3 ? 1 : 0; }
int PrefixEdits(size_t n) { return n >= 7 ? 2 : n >= 4 ? 1 : 0; }

// The bytes of a headword before the notes that follow the word itself
// (" {f}", " [ugs.]", " (of a dice)", " <n>") and before its alternatives
// ("; Zuhause"): "Straße {f}" is as near to "Strase" as "Straße".
size_t WordLength(const char *line, size_t n)
{
    size_t end = 0;
    while (end < n && line[end] != '\t' && line[end] != ';' &&
           !(line[end] == ' ' && end + 1 < n && std::strchr("{[(<", line[end + 1]) && line[end + 1] != '\0'))
        end++;
    while (end > 0 && line[end - 1] == ' ')
        end--;
    return end;
}

// Ranks a near miss: whole-word matches before beginnings, fewer edits first.
int Rank(const NearMiss &m) { return m.folded ? 0 : 2 * m.edits + (m.prefixOnly ? 1 : 0); }

using Row = std::array<uint8_t, kMaxUnits + 1>;

// The edit rows of a path of codes against the word: rows[d] holds the edits
// of each beginning of the word against codes[0..d).
struct Trail {
    std::array<Row, kMaxDepth + 1> rows{};
    std::array<uint8_t, kMaxDepth + 1> codes{};
    std::array<uint8_t, kMaxDepth + 1> prefixBest{};  // least rows[j][m] for j <= d
    std::array<bool, kMaxDepth + 1> sameCodes{};      // codes[0..d) equal the word's so far
    std::array<uint8_t, kMaxDepth + 1> bound{};       // edits allowed with codes[0..d)

    explicit Trail(size_t m)
    {
        for (size_t i = 0; i <= m; i++)
            rows[0][i] = uint8_t(i);
        prefixBest[0] = uint8_t(m);
        sameCodes[0] = true;
        bound[0] = kMaxEdits;
    }
};

// What every walker of one lookup shares: the word's codes and, for each
// code, the units of the word it matches.
struct Query {
    const DictionaryText &text;
    const CodeClasses &classes;
    std::vector<uint8_t> word;
    int maxEdits;
    const std::atomic<bool> *cancel;
    std::array<uint32_t, 256> matches{};

    Query(const DictionaryText &t, const CodeClasses &c, std::vector<uint8_t> w, const std::atomic<bool> *stop)
        : text(t), classes(c), word(std::move(w)), maxEdits(std::max(WholeEdits(word.size()), PrefixEdits(word.size()))),
          cancel(stop)
    {
        for (size_t code = 0; code < matches.size(); code++) {
            const uint16_t fold = classes.FoldClass(int32_t(code));
            for (size_t i = 0; i < word.size(); i++)
                if (word[i] == code || (fold != 0 && classes.FoldClass(word[i]) == fold))
                    matches[code] |= uint32_t(1) << i;
        }
    }
    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// The first entry of [lo, hi) past lo whose codes above shift differ from lo's.
uint32_t NextBranch(const DictionaryText &text, uint32_t lo, uint32_t hi, int shift)
{
    const uint32_t top = text.EntryHash(lo) >> shift;
    // Branches are mostly short: gallop from lo, then bisect the last stride.
    uint32_t same = lo, past = hi;
    for (uint32_t stride = 1;; stride *= 2) {
        const uint64_t probe = uint64_t(same) + stride;
        if (probe >= hi)
            break;
        if ((text.EntryHash(uint32_t(probe)) >> shift) != top) {
            past = uint32_t(probe);
            break;
        }
        same = uint32_t(probe);
    }
    while (past - same > 1) {
        const uint32_t mid = same + (past - same) / 2;
        if ((text.EntryHash(mid) >> shift) == top)
            same = mid;
        else
            past = mid;
    }
    return past;
}

// One walk over a branch of the index: its codes pruned level by level, the
// groups left read and their lines weighed.
class Walker {
public:
    explicit Walker(const Query &q)
        : query(q), text(q.text), word(q.word), m(word.size()), cap(std::min(kMaxDepth, m + size_t(kMaxEdits) + 1)),
          maxEdits(q.maxEdits), matches(q.matches), path(m), line(m)
    {
    }

    // Walks the index's entries [lo, hi) and reads the groups it keeps.
    void Walk(uint32_t lo, uint32_t hi)
    {
        Descend(0, lo, hi);
        Flush();
    }
    std::vector<NearMiss> found;

private:
    void Descend(size_t d, uint32_t lo, uint32_t hi);
    bool Step(Trail &trail, size_t d, uint8_t code);
    void KeepGroups(uint32_t from, uint32_t to);
    void KeepGroup(uint32_t e);
    void Flush();
    void ScanLine(const char *bytes, size_t n, uint64_t offset);
    // The next unit's code of the headword [*p, end), 0 at its end.
    uint8_t NextCode(const char **p, const char *end) const;
    void Consider(size_t n, bool longer, const std::string &headword, uint64_t offset);
    void Keep(NearMiss miss);
    bool Cancelled() const { return query.Cancelled(); }

    const Query &query;
    const DictionaryText &text;
    const std::vector<uint8_t> &word;
    const size_t m;
    const size_t cap;    // codes of a headword compared
    int maxEdits;
    const std::array<uint32_t, 256> &matches;  // of each code, the word's units it matches
    Trail path;          // the index's codes walked so far
    Trail line;          // the codes of the line read last
    size_t lineCodes = 0;                // of them decoded
    size_t alive = kMaxDepth + 2;        // lines sharing this many codes with it are too far
    uint64_t runBegin = 0, runEnd = 0;   // text of groups kept, not read yet
    uint64_t readEnd = 0;                // text read so far: never read twice
    std::string chunk;
    std::string lastHeadword;            // bytes of the line considered last
    bool lastKept = false;
    int worstKept = 1000;  // rank a candidate must beat once kKeepBest are kept
};

// Fills trail.rows[d + 1] for codes[d] = code; false when every entry of it
// is more edits away than any match may be.
bool Walker::Step(Trail &trail, size_t d, uint8_t code)
{
    trail.codes[d] = code;
    const Row &up = trail.rows[d];
    Row &row = trail.rows[d + 1];
    row[0] = uint8_t(std::min<size_t>(d + 1, kFar));
    uint8_t least = row[0];
    // Only the cells within kMaxEdits of the diagonal can be near; those
    // beside them, and the last, are marked far for the steps that read them.
    const size_t lo = d + 1 > size_t(kMaxEdits) ? d + 1 - size_t(kMaxEdits) : 1;
    const size_t hi = std::min(m, d + 1 + size_t(kMaxEdits));
    if (lo > 1 && lo - 1 <= m)
        row[lo - 1] = kFar;
    if (hi < m) {
        row[hi + 1] = kFar;
        row[m] = kFar;
    }
    const uint32_t same = matches[code];
    for (size_t i = lo; i <= hi; i++) {
        int v = std::min({up[i] + 1, row[i - 1] + 1, up[i - 1] + ((same >> (i - 1)) & 1 ? 0 : 1)});
        if (d >= 1 && i >= 2 && word[i - 1] == trail.codes[d - 1] && word[i - 2] == code)
            v = std::min(v, trail.rows[d - 1][i - 2] + 1);
        row[i] = uint8_t(std::min<int>(v, kFar));
        least = std::min(least, row[i]);
    }
    if (lo > m)
        row[m] = kFar;
    trail.prefixBest[d + 1] = std::min(trail.prefixBest[d], row[m]);
    trail.sameCodes[d + 1] = trail.sameCodes[d] && d < m && word[d] == code;
    trail.bound[d + 1] = d == 0 && !(same & 1) ? 1 : trail.bound[d];
    if (query.maxEdits >= 2 && d >= 1 && d < kHeadUnits && !(matches[trail.codes[0]] & 3)) {
        // Another first letter: one typed before the word's first, or one
        // typed for it with the rest of the beginning as typed.
        const bool leftOut = matches[trail.codes[1]] & 1;
        if (!leftOut && (d >= m || code != word[d]))
            return false;
    }
    return least <= std::min({int(trail.bound[d + 1]), maxEdits, d < kHeadUnits ? 1 : kMaxEdits});
}

void Walker::Keep(NearMiss miss)
{
    const int rank = Rank(miss);
    if (rank > worstKept)
        return;
    found.push_back(std::move(miss));
    if (found.size() < 2 * kKeepBest)
        return;
    std::stable_sort(found.begin(), found.end(), [](const NearMiss &a, const NearMiss &b) { return Rank(a) < Rank(b); });
    found.resize(kKeepBest);
    worstKept = Rank(found.back());
    // With enough whole-word matches of one edit, two edits are no longer
    // wanted: the walk narrows and runs faster.
    if (worstKept <= 2)
        maxEdits = 1;
}

// A headword (bytes of the text) of n units compared (longer: it goes on
// past them).
void Walker::Consider(size_t n, bool longer, const std::string &headword, uint64_t offset)
{
    if (headword == lastHeadword) {
        if (lastKept && !found.empty())
            found.back().lines++;
        return;
    }
    lastHeadword = headword;
    lastKept = false;
    NearMiss miss;
    const int bound = line.bound[n];
    const int whole = !longer && n <= m + size_t(kMaxEdits) && line.rows[n][m] <= bound ? line.rows[n][m] : kFar;
    if (whole > 0 && line.prefixBest[n] == 0) {
        miss.prefixOnly = true;  // the beginning with letters folded: "zlut" of "žlutý"
    } else if (whole <= WholeEdits(m)) {
        miss.edits = whole;
    } else if (line.prefixBest[n] <= std::min(PrefixEdits(m), bound)) {
        miss.edits = line.prefixBest[n];
        miss.prefixOnly = true;
    } else {
        return;
    }
    // Equal codes: the word itself or a headword beginning with it.
    if (miss.edits == 0 && n >= m && line.sameCodes[m])
        return;
    miss.folded = miss.edits == 0;
    miss.offset = offset;
    miss.headword = text.Codec().ToUtf8(headword);
    const size_t before = found.size();
    Keep(std::move(miss));
    lastKept = found.size() > before && found.back().offset == offset;
}

uint8_t Walker::NextCode(const char **p, const char *end) const
{
    if (*p >= end || **p == '\t' || **p == '\n' || **p == '\r')
        return 0;
    uint32_t used = 0;
    const int32_t code = query.classes.Code(*p, &used);
    if (code == 0)
        return 0;
    *p += used > 0 ? used : 1;
    return uint8_t(std::clamp<int32_t>(code, 1, 255));
}

// One line of a group kept: its codes are decoded only as far as they are
// compared, and the rows of the codes it shares with the line before are
// taken over.
void Walker::ScanLine(const char *bytes, size_t n, uint64_t offset)
{
    const size_t wordBytes = WordLength(bytes, n);
    const char *p = bytes, *end = bytes + wordBytes;
    size_t shared = 0;
    while (shared < lineCodes) {
        const uint8_t code = NextCode(&p, end);
        if (code != line.codes[shared]) {
            lineCodes = shared;
            if (code != 0)
                line.codes[lineCodes++] = code;
            break;
        }
        if (++shared >= alive)
            return;  // what made the line before too far is in this one too
    }
    alive = cap + 1;
    for (size_t d = shared; d < cap; d++) {
        if (d >= lineCodes) {
            const uint8_t code = NextCode(&p, end);
            if (code == 0)
                break;
            line.codes[lineCodes++] = code;
        }
        if (!Step(line, d, line.codes[d])) {
            alive = d + 1;
            break;
        }
    }
    const bool whole = alive > cap;
    // A line too far from the word may still begin near it.
    if (!whole && line.prefixBest[alive] > PrefixEdits(m))
        return;
    // Whether the headword goes on past the codes compared.
    const bool longer = !whole || (lineCodes == cap && NextCode(&p, end) != 0);
    const size_t tab = std::string(bytes, n).find('\t');
    Consider(whole ? lineCodes : alive, longer, std::string(bytes, tab == std::string::npos ? n : tab), offset);
}

// A group the walk keeps: joined to the groups kept before when it follows
// them closely, so that neighbours are read at once.
void Walker::KeepGroups(uint32_t from, uint32_t to)
{
    for (uint32_t e = from; e < to; e++)
        if (!text.Unkeyed(e))
            KeepGroup(e);
}

void Walker::KeepGroup(uint32_t e)
{
    auto [begin, end] = text.Group(e);
    begin = std::max(begin, readEnd);
    if (begin >= end)
        return;
    if (runEnd > runBegin && begin <= runEnd + kJoinGapBytes && end - runBegin <= kRunBytes) {
        runEnd = end;
        return;
    }
    Flush();
    runBegin = begin;
    runEnd = end;
}

// Reads the groups kept, a chunk at a time, and weighs their lines.
void Walker::Flush()
{
    const uint64_t to = runEnd;
    bool midLine = false;  // the chunk before ended inside a line
    for (uint64_t pos = runBegin; pos < to && !Cancelled();) {
        if (!text.Read(pos, std::min(to, pos + kRunBytes), &chunk) || chunk.empty())
            break;
        const bool last = pos + chunk.size() >= to;
        size_t at = 0;
        if (midLine) {
            const size_t nl = chunk.find('\n');
            at = nl == std::string::npos ? chunk.size() : nl + 1;
            midLine = nl == std::string::npos;
        }
        while (at < chunk.size()) {
            const size_t nl = chunk.find('\n', at);
            if (nl == std::string::npos && !last && at > 0)
                break;  // the line goes on in the next chunk
            const size_t lineEnd = nl == std::string::npos ? chunk.size() : nl;
            ScanLine(chunk.data() + at, lineEnd - at, pos + at);
            if (nl == std::string::npos) {
                midLine = true;  // a line longer than a chunk: its headword is read
                at = chunk.size();
            } else {
                at = nl + 1;
            }
        }
        pos += at;
    }
    readEnd = std::max(readEnd, to);
    runBegin = runEnd = 0;
}

void Walker::Descend(size_t d, uint32_t lo, uint32_t hi)
{
    const int shift = 24 - 8 * int(d);
    for (uint32_t i = lo; i < hi && !Cancelled();) {
        const uint32_t next = NextBranch(text, i, hi, shift);
        const uint8_t code = uint8_t((text.EntryHash(i) >> shift) & 0xFF);
        if (code == 0) {
            // The headwords end here: all of the branch has these codes.
            KeepGroups(i, next);
        } else if (Step(path, d, code)) {
            if (d == 3)
                KeepGroups(i, next);
            else
                Descend(d + 1, i, next);
        }
        i = next;
    }
}

// The characters of UTF-8 text in lower case without accents.
std::vector<uint32_t> FoldedChars(const std::string &utf8)
{
    const std::string folded = TextFold::Utf8().Fold(utf8);
    std::vector<uint32_t> chars;
    for (size_t i = 0, len; i < folded.size(); i += len)
        chars.push_back(DecodeUtf8At(folded, i, &len));
    return chars;
}

bool IsVowel(uint32_t c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }

// Edits between two words weighted as misspellings go (tenths of an edit):
// a doubled or undoubled letter, a swap of neighbours and one vowel for
// another are the commonest slips and cost less; a wrong first letter is
// rare and costs more. Breaks ties between near misses of as many edits.
int WeightedEdits(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    const size_t n = a.size(), k = b.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(k + 1));
    const auto indel = [](const std::vector<uint32_t> &s, size_t i) {
        return (i > 0 && s[i - 1] == s[i]) || (i + 1 < s.size() && s[i + 1] == s[i]) ? 5 : 10;
    };
    for (size_t i = 1; i <= n; i++)
        d[i][0] = d[i - 1][0] + indel(a, i - 1);
    for (size_t j = 1; j <= k; j++)
        d[0][j] = d[0][j - 1] + indel(b, j - 1);
    for (size_t i = 1; i <= n; i++) {
        for (size_t j = 1; j <= k; j++) {
            const uint32_t x = a[i - 1], y = b[j - 1];
            const int sub = x == y ? 0 : IsVowel(x) && IsVowel(y) ? 7 : 10;
            int v = std::min({d[i - 1][j] + indel(a, i - 1), d[i][j - 1] + indel(b, j - 1), d[i - 1][j - 1] + sub});
            if (i > 1 && j > 1 && x == b[j - 2] && a[i - 2] == y)
                v = std::min(v, d[i - 2][j - 2] + 6);
            d[i][j] = v;
        }
    }
    const bool firstDiffers = n > 0 && k > 0 && a[0] != b[0];
    return d[n][k] + (firstDiffers ? 5 : 0);
}

} // namespace

CodeClasses::CodeClasses(const DictionaryText &text) : table(text.Collation())
{
    ihash_fast_init(&table, &fast);
    const TextFold &folding = TextFold::Utf8();
    std::map<std::string, uint16_t> ids;
    const ihash_table &t = text.Collation();
    for (int32_t u = 0; t.units && u <= t.last; u++) {
        const ihash_unit &unit = t.units[u];
        if (unit.code <= 0 || unit.code >= 255 || fold[size_t(unit.code)] != 0)
            continue;
        const std::string bytes = unit.len > 0 ? std::string(unit.text) : std::string(1, unit.first);
        const std::string utf8 = text.Codec().ToUtf8(bytes);
        const unsigned char first = static_cast<unsigned char>(utf8.empty() ? 0 : utf8[0]);
        word[size_t(unit.code)] = std::isalnum(first) || first >= 0xC3;
        const std::string folded = folding.Fold(utf8);
        auto hit = ids.emplace(folded, uint16_t(ids.size() + 1)).first;
        fold[size_t(unit.code)] = hit->second;
    }
}

int32_t CodeClasses::Code(const char *text, uint32_t *used) const
{
    const int32_t unit = fast.unit[static_cast<unsigned char>(text[0])];
    if (unit >= 0 && table.units) {
        *used = 1;
        return table.units[unit].code;
    }
    if (unit == -1 && text[0] != '\0') {
        *used = 0;
        return IHASH_CODE_NONE;
    }
    return ihash_charhash(&table, text, used);
}

std::vector<uint8_t> UnitCodes(const ihash_table &t, const char *bytes, size_t n, size_t max)
{
    std::vector<uint8_t> codes;
    size_t i = 0;
    while (i < n && codes.size() < max && bytes[i] != '\t' && bytes[i] != '\n' && bytes[i] != '\r') {
        uint32_t used = 0;
        const int32_t code = ihash_charhash(&t, bytes + i, &used);
        if (code == 0)
            break;
        codes.push_back(uint8_t(std::clamp<int32_t>(code, 1, 255)));
        i += used > 0 ? used : 1;
    }
    return codes;
}

std::vector<NearMiss> FindNearMisses(const DictionaryText &text, const CodeClasses &classes,
                                     const std::string &word, size_t limit, const std::atomic<bool> *cancel)
{
    std::vector<uint8_t> codes = UnitCodes(text.Collation(), word.data(), word.size(), kMaxUnits);
    if (codes.empty() || text.EntryCount() == 0)
        return {};
    const Query query(text, classes, std::move(codes), cancel);
    Walker walker(query);
    walker.Walk(0, text.EntryCount());
    std::vector<NearMiss> found = std::move(walker.found);
    const std::vector<uint32_t> typed = FoldedChars(text.Codec().ToUtf8(word));
    struct Ranked {
        int rank, weighted, lengthGap;
        size_t index;
    };
    std::vector<Ranked> order;
    for (size_t i = 0; i < found.size(); i++) {
        const std::string &h = found[i].headword;
        const std::vector<uint32_t> head = FoldedChars(h.substr(0, WordLength(h.data(), h.size())));
        const size_t compared = found[i].prefixOnly ? std::min(head.size(), typed.size() + 1) : head.size();
        const std::vector<uint32_t> start(head.begin(), head.begin() + long(compared));
        order.push_back({Rank(found[i]), WeightedEdits(typed, start),
                         std::abs(int(head.size()) - int(typed.size())), i});
    }
    std::stable_sort(order.begin(), order.end(), [&](const Ranked &a, const Ranked &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.weighted != b.weighted)
            return a.weighted < b.weighted;
        if (found[a.index].lines != found[b.index].lines)
            return found[a.index].lines > found[b.index].lines;
        return a.lengthGap < b.lengthGap;
    });
    std::vector<NearMiss> best;
    for (size_t i = 0; i < order.size() && best.size() < limit; i++)
        best.push_back(std::move(found[order[i].index]));
    return best;
}
