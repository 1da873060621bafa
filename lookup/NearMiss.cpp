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

class Walker {
public:
    Walker(const DictionaryText &t, const CodeClasses &c, std::vector<uint8_t> w, const std::atomic<bool> *stop)
        : text(t), classes(c), word(std::move(w)), m(word.size()), cancel(stop), rows(kMaxDepth + 1)
    {
        for (size_t i = 0; i <= m; i++)
            rows[0][i] = uint8_t(i);
        prefixBest[0] = uint8_t(m);
        sameCodes[0] = true;
        maxEdits = std::max(WholeEdits(m), PrefixEdits(m));
    }

    void Descend(size_t d, uint32_t lo, uint32_t hi);
    std::vector<NearMiss> found;

private:
    bool Step(size_t d, uint8_t code);
    void ScanGroup(uint32_t e, size_t depth);
    void Consider(size_t n, bool longer, const std::string &headword, uint64_t offset);
    void Keep(NearMiss miss);
    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }

    const DictionaryText &text;
    const CodeClasses &classes;
    const std::vector<uint8_t> word;
    const size_t m;
    const std::atomic<bool> *cancel;
    int maxEdits;
    std::vector<Row> rows;  // rows[d]: edits of each beginning of the word against path[0..d)
    std::array<uint8_t, kMaxDepth + 1> path{};
    std::array<uint8_t, kMaxDepth + 1> prefixBest{};  // least rows[j][m] for j <= d
    std::array<bool, kMaxDepth + 1> sameCodes{};      // path[0..d) equals the word's codes so far
    std::string lastHeadword;                         // bytes of the line considered last
    bool lastKept = false;
    int worstKept = 1000;  // rank a candidate must beat once kKeepBest are kept
};

// Fills rows[d + 1] for path[d] = code; false when every entry of it is
// more edits away than any match may be.
bool Walker::Step(size_t d, uint8_t code)
{
    path[d] = code;
    const Row &up = rows[d];
    Row &row = rows[d + 1];
    row[0] = uint8_t(std::min<size_t>(d + 1, kFar));
    uint8_t least = row[0];
    for (size_t i = 1; i <= m; i++) {
        const uint8_t q = word[i - 1];
        const bool same = q == code || (classes.FoldClass(q) != 0 && classes.FoldClass(q) == classes.FoldClass(code));
        int v = std::min({up[i] + 1, row[i - 1] + 1, up[i - 1] + (same ? 0 : 1)});
        if (d >= 1 && i >= 2 && q == path[d - 1] && word[i - 2] == code)
            v = std::min(v, rows[d - 1][i - 2] + 1);
        row[i] = uint8_t(std::min<int>(v, kFar));
        least = std::min(least, row[i]);
    }
    prefixBest[d + 1] = std::min(prefixBest[d], row[m]);
    sameCodes[d + 1] = sameCodes[d] && d < m && word[d] == code;
    return least <= maxEdits;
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

// A headword of n units compared (longer: it goes on past them).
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
    const int whole = !longer && n <= m + size_t(kMaxEdits) ? rows[n][m] : kFar;
    if (whole > 0 && prefixBest[n] == 0) {
        miss.prefixOnly = true;  // the beginning with letters folded: "zlut" of "žlutý"
    } else if (whole <= WholeEdits(m)) {
        miss.edits = whole;
    } else if (prefixBest[n] <= PrefixEdits(m)) {
        miss.edits = prefixBest[n];
        miss.prefixOnly = true;
    } else {
        return;
    }
    // Equal codes: the word itself or a headword beginning with it.
    if (miss.edits == 0 && n >= m && sameCodes[m])
        return;
    miss.folded = miss.edits == 0;
    miss.offset = offset;
    miss.headword = headword;
    const size_t before = found.size();
    Keep(std::move(miss));
    lastKept = found.size() > before && found.back().offset == offset;
}

void Walker::ScanGroup(uint32_t e, size_t depth)
{
    if (text.Unkeyed(e))
        return;
    const auto [begin, end] = text.Group(e);
    std::string bytes;
    text.Read(begin, end, &bytes);
    const size_t cap = std::min(kMaxDepth, m + size_t(kMaxEdits) + 1);
    size_t alive = cap + 1;  // lines sharing more than this many codes with the last one are too far
    std::vector<uint8_t> codes, previous;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t nl = bytes.find('\n', pos);
        nl = nl == std::string::npos ? bytes.size() : nl;
        const char *line = bytes.data() + pos;
        const size_t lineLen = nl - pos;
        const uint64_t offset = begin + pos;
        pos = nl + 1;
        codes = UnitCodes(text.Collation(), line, WordLength(line, lineLen), cap);
        size_t shared = 0;
        while (shared < codes.size() && shared < previous.size() && codes[shared] == previous[shared])
            shared++;
        previous = codes;
        if (codes.size() < depth || !std::equal(codes.begin(), codes.begin() + long(depth), path.begin())) {
            previous.clear();  // the index promised other codes: a damaged index
            continue;
        }
        if (shared >= alive)
            continue;
        alive = cap + 1;
        size_t d = std::max(shared, depth);
        for (; d < codes.size(); d++) {
            if (!Step(d, codes[d])) {
                alive = d + 1;
                break;
            }
        }
        // A line too far from the word may still begin near it.
        const bool whole = alive > cap;
        if (!whole && prefixBest[alive] > PrefixEdits(m))
            continue;
        const size_t tab = std::string(line, lineLen).find('\t');
        const std::string raw(line, tab == std::string::npos ? lineLen : tab);
        Consider(whole ? codes.size() : alive, !whole || codes.size() == cap, text.Codec().ToUtf8(raw), offset);
    }
}

void Walker::Descend(size_t d, uint32_t lo, uint32_t hi)
{
    const int shift = 24 - 8 * int(d);
    for (uint32_t i = lo; i < hi && !Cancelled();) {
        const uint32_t top = text.EntryHash(i) >> shift;  // the codes up to and with code d
        uint32_t a = i, b = hi;  // the first entry past this code
        while (a < b) {
            const uint32_t mid = a + (b - a) / 2;
            if ((text.EntryHash(mid) >> shift) <= top)
                a = mid + 1;
            else
                b = mid;
        }
        const uint32_t next = a;
        const uint8_t code = uint8_t(top & 0xFF);
        if (code == 0) {
            // The headwords end here: all of the group has these codes.
            ScanGroup(i, d);
        } else if (Step(d, code)) {
            if (d == 3)
                ScanGroup(i, 4);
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

CodeClasses::CodeClasses(const DictionaryText &text)
{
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
    Walker walker(text, classes, std::move(codes), cancel);
    walker.Descend(0, 0, text.EntryCount());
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
