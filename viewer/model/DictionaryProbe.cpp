#include "DictionaryProbe.h"

#include "DictionaryModel.h"
#include "RegularFile.h"
#include "TermPattern.h"
#include "WordKey.h"

#include <wx/strconv.h>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

namespace {

// Bytes of a line kept for its key, as the model keeps them.
constexpr size_t kKeyLineMax = 999;

// What is left of the bytes one answer may read.
struct ReadBudget {
    uint64_t left = DictionaryProbe::kMaxReadBytes;

    // Of want bytes, the most that may still be read.
    uint64_t Cap(uint64_t want) const { return std::min(want, left); }
    bool Spent() const { return left == 0; }
};

// Reads one line, keeping its first kKeyLineMax bytes without the line feed
// (and a carriage return before it), but no more than limit bytes of it
// nor more than the budget; *used gets the bytes read. False at the end of
// the file.
bool ReadKeyLine(FILE *fp, std::string &line, uint64_t *used, uint64_t limit, ReadBudget &budget)
{
    line.clear();
    *used = 0;
    limit = budget.Cap(limit);
    int c;
    while (*used < limit && (c = getc_unlocked(fp)) != EOF) {
        ++*used;
        if (c == '\n')
            break;
        if (line.size() < kKeyLineMax)
            line.push_back(char(c));
    }
    budget.left -= *used;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return *used > 0;
}

// Whether the first n codes (n at most 4) packed in two hashes agree.
bool TopCodesEqual(uint32_t a, uint32_t b, int n)
{
    const uint32_t mask = n >= 4 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> (8 * n));
    return (a & mask) == (b & mask);
}

// Leaves fp at the first line start at or after from (from > 0) and
// returns it; limit, with fp anywhere, when no line starts before limit
// or the budget runs out first.
uint64_t NextLineStart(FILE *fp, uint64_t from, uint64_t limit, ReadBudget &budget)
{
    uint64_t pos = from - 1;
    if (fseeko(fp, off_t(pos), SEEK_SET) != 0)
        return limit;
    const uint64_t stop = pos + budget.Cap(limit - pos);
    int c;
    while (pos < stop && (c = getc_unlocked(fp)) != EOF) {
        pos++;
        budget.left--;
        if (c == '\n')
            return pos;
    }
    return limit;
}

} // namespace

bool DictionaryProbe::Load(const DictionaryDescriptor &d)
{
    loaded = LoadDictionaryFiles(d, IndexForm::kSampled, &files);
    ihash_fast_init(&files.collation, &fastUnits);
    return loaded;
}

ihash_key DictionaryProbe::WordKey(const wxString &word) const
{
    bool cut;
    std::string bytes = EncodeTypedWord(word, files.conv.get(), &cut);
    const DictionaryModel *p = recodePairs;
    if (p && p->recodeActive && files.recodeApplies)
        ApplyRecodePairs(bytes, true, p->recodeFrom.data(), p->recodeTo.data(),
                         std::clamp<int32_t>(p->recodeCount, 0, DictionaryModel::kRecodePairs));
    return KeyOfWordBytes(&files.collation, bytes, cut);
}

// The index holds, for each distinct first four codes, the first line that
// has them, and the lines ascend. So the first line at or after the word is
// in the group of the entry with the word's own first four codes, or else
// it is the first line of the next entry, whose first four codes the index
// holds: only a word of more than four units whose first four codes occur
// needs the text.
DictionaryProbe::Answer DictionaryProbe::Look(const wxString &typed) const
{
    if (!loaded)
        return Answer::kNo;
    // Typed as the model's FindRow takes it: quoted, the word between the
    // quotes; a pattern matches folded headwords anywhere in the text,
    // which no probe of a group can tell.
    const FullTextQuery q = FullTextQuery::Parse(typed.utf8_string());
    if (!q.exact && HasWildcards(q.term))
        return Answer::kMaybe;
    const wxString word = q.exact ? wxString::FromUTF8(q.term) : typed;
    const ihash_key key = WordKey(word);
    const int n = KeyLength(key);
    if (n == 0)
        return Answer::kYes;
    const uint32_t hash = ihash_hash2ulong(&key);
    SampledIndex::Place place;
    if (!files.sampled.FindHash(hash, &place))
        return Answer::kNo;
    if (place.found && place.at.hash == hash) {
        if (n <= 4)
            return Answer::kYes;
        // The group ends where the next one starts; the last one (or one an
        // entry out of order leaves without end) at the end of the text.
        const bool bounded = place.hasNext && place.next.fpos > place.at.fpos;
        return GroupHasPrefix(place.at.fpos, bounded ? place.next.fpos : UINT64_MAX, key, n);
    }
    // The entry found sorts before the word (or none does): the next line
    // at or after the word starts the entry after it.
    return place.hasNext && n <= 4 && TopCodesEqual(place.next.hash, hash, n) ? Answer::kYes : Answer::kNo;
}

// A large group (a real dictionary has groups of thousands of lines, a
// made-up one millions) is bisected by bytes down to a few KiB, which are
// then read line by line: each probe of the bisection reads the line that
// starts next.
DictionaryProbe::Answer DictionaryProbe::GroupHasPrefix(uint64_t start, uint64_t end, const ihash_key &key,
                                                        int n) const
{
    FilePtr fp(OpenRegularFile(files.textPath, "rb"));
    struct stat st;
    if (!fp || fstat(fileno(fp.get()), &st) != 0)
        return Answer::kNo;
    end = std::min(end, uint64_t(st.st_size));
    if (start >= end)
        return Answer::kNo;

    // Every line starting before lo sorts before the word; the first line
    // at or after it starts before hi or is the first line starting after.
    ReadBudget budget;
    std::string line;
    ihash_key lineKey;
    uint64_t lo = start, hi = end, used = 0;
    while (hi - lo > kScanBytes && !budget.Spent()) {
        const uint64_t mid = lo + (hi - lo) / 2;
        const uint64_t next = NextLineStart(fp.get(), mid, hi, budget);
        if (next < hi && ReadKeyLine(fp.get(), line, &used, end - next, budget)) {
            ihash_fast_gethash(&files.collation, &fastUnits, &lineKey, line.c_str());
            if (hashcmp(&key, &lineKey) > 0) {
                lo = next + used;
                continue;
            }
        }
        hi = mid;
    }

    if (fseeko(fp.get(), off_t(lo), SEEK_SET) != 0)
        return Answer::kNo;
    uint64_t pos = lo;
    while (pos < end && !budget.Spent() && ReadKeyLine(fp.get(), line, &used, end - pos, budget)) {
        pos += used;
        ihash_fast_gethash(&files.collation, &fastUnits, &lineKey, line.c_str());
        if (hashcmp(&key, &lineKey) <= 0)
            return std::memcmp(key.code, lineKey.code, sizeof(int32_t) * size_t(n)) == 0 ? Answer::kYes
                                                                                       : Answer::kNo;
    }
    return budget.Spent() ? Answer::kMaybe : Answer::kNo;
}

size_t DictionaryProbe::MemoryBytes() const
{
    size_t bytes = sizeof *this + files.textPath.capacity() + files.sampled.MemoryBytes() - sizeof(SampledIndex);
    if (files.collation.units)
        bytes += size_t(files.collation.capacity) * sizeof(ihash_unit);
    if (files.conv)
        bytes += sizeof(wxCSConv);
    return bytes;
}
