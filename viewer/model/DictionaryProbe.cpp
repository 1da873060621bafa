#include "DictionaryProbe.h"

#include "DictionaryModel.h"
#include "RegularFile.h"
#include "WordKey.h"

#include <wx/strconv.h>

#include <algorithm>
#include <cstring>

namespace {

// Bytes of a line kept for its key, as the model keeps them.
constexpr size_t kKeyLineMax = 999;

// Reads one line, keeping its first kKeyLineMax bytes without the line feed
// (and a carriage return before it), but no more than limit bytes of it;
// *used gets the bytes read. False at the end of the file.
bool ReadKeyLine(FILE *fp, std::string &line, uint64_t *used, uint64_t limit)
{
    line.clear();
    *used = 0;
    int c;
    while (*used < limit && (c = getc_unlocked(fp)) != EOF) {
        ++*used;
        if (c == '\n')
            break;
        if (line.size() < kKeyLineMax)
            line.push_back(char(c));
    }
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
// returns it; limit, with fp anywhere, when no line starts before limit.
uint64_t NextLineStart(FILE *fp, uint64_t from, uint64_t limit)
{
    uint64_t pos = from - 1;
    if (fseeko(fp, off_t(pos), SEEK_SET) != 0)
        return limit;
    int c;
    while (pos < limit && (c = getc_unlocked(fp)) != EOF) {
        pos++;
        if (c == '\n')
            return pos;
    }
    return limit;
}

struct FileCloser {
    void operator()(FILE *fp) const { std::fclose(fp); }
};

} // namespace

DictionaryProbe::DictionaryProbe()
{
    ihmem_init(&index);
    ihash_init(&collation);
    ihash_fast_init(&collation, &fastUnits);
}

DictionaryProbe::~DictionaryProbe()
{
    ihmem_close(&index);
    ihash_close(&collation);
}

bool DictionaryProbe::Load(const DictionaryDescriptor &d)
{
    loaded = false;
    ihmem_close(&index);
    ihash_close(&collation);
    ihash_fast_init(&collation, &fastUnits);
    conv.reset();
    if (!d.charset.empty() && !MakeCharsetConv(d.charset, conv))
        return false;
    FILE *fp = OpenRegularFile(d.basePath + ".ind");
    if (!fp)
        return false;
    ihmem_load(&index, fp);
    std::fclose(fp);
    if (index.entries == nullptr || !LoadCollation(d.collationPath, &collation)) {
        ihmem_close(&index);
        return false;
    }
    ihash_fast_init(&collation, &fastUnits);
    textPath = d.basePath + ".txt";
    recodeApplies = !d.charsetNamed;
    loaded = true;
    return true;
}

ihash_key DictionaryProbe::WordKey(const wxString &word) const
{
    bool cut;
    std::string bytes = EncodeTypedWord(word, conv.get(), &cut);
    const DictionaryModel *p = recodePairs;
    if (p && p->recodeActive && recodeApplies)
        ApplyRecodePairs(bytes, true, p->recodeFrom.data(), p->recodeTo.data(),
                         std::clamp<int32_t>(p->recodeCount, 0, DictionaryModel::kRecodePairs));
    return KeyOfWordBytes(&collation, bytes, cut);
}

// The index holds, for each distinct first four codes, the first line that
// has them, and the lines ascend. So the first line at or after the word is
// in the group of the entry with the word's own first four codes, or else
// it is the first line of the next entry, whose first four codes the index
// holds: only a word of more than four units whose first four codes occur
// needs the text.
bool DictionaryProbe::HasEntryBeginningWith(const wxString &word) const
{
    if (!loaded)
        return false;
    const ihash_key key = WordKey(word);
    const int n = KeyLength(key);
    if (n == 0)
        return true;
    const uint32_t hash = ihash_hash2ulong(&key);
    const uint32_t e = ihmem_find_hash(&index, hash);
    const uint32_t found = ihmem_gethash(&index, e);
    if (found == hash && e != UINT32_MAX)
        return n <= 4 || GroupHasPrefix(e, key, n);
    // The entry found sorts before the word (or is the first entry, after
    // it): the next line at or after the word starts the entry after it.
    uint32_t next = found > hash || e == UINT32_MAX ? 0 : e + 1;
    if (next > index.last)
        return false;
    return n <= 4 && TopCodesEqual(ihmem_gethash(&index, next), hash, n);
}

// A large group (a real dictionary has groups of thousands of lines) is
// bisected by bytes down to a few KiB, which are then read line by line:
// each probe of the bisection reads the line that starts next.
bool DictionaryProbe::GroupHasPrefix(uint32_t e, const ihash_key &key, int n) const
{
    std::unique_ptr<FILE, FileCloser> fp(OpenRegularFile(textPath, "rb"));
    if (!fp)
        return false;
    const uint64_t start = ihmem_getfpos(&index, e);
    uint64_t end = start + kMaxGroupBytes;
    if (e < index.last && ihmem_getfpos(&index, e + 1) > start)
        end = std::min<uint64_t>(end, ihmem_getfpos(&index, e + 1));

    // Every line starting before lo sorts before the word; the first line
    // at or after it starts before hi or is the first line starting after.
    std::string line;
    ihash_key lineKey;
    uint64_t lo = start, hi = end, used = 0;
    while (hi - lo > kScanBytes) {
        const uint64_t mid = lo + (hi - lo) / 2;
        const uint64_t next = NextLineStart(fp.get(), mid, hi);
        if (next < hi && ReadKeyLine(fp.get(), line, &used, end - next)) {
            ihash_fast_gethash(&collation, &fastUnits, &lineKey, line.c_str());
            if (hashcmp(&key, &lineKey) > 0) {
                lo = next + used;
                continue;
            }
        }
        hi = mid;
    }

    if (fseeko(fp.get(), off_t(lo), SEEK_SET) != 0)
        return false;
    uint64_t pos = lo;
    while (pos < end && ReadKeyLine(fp.get(), line, &used, end - pos)) {
        pos += used;
        ihash_fast_gethash(&collation, &fastUnits, &lineKey, line.c_str());
        if (hashcmp(&key, &lineKey) <= 0)
            return std::memcmp(key.code, lineKey.code, sizeof(int32_t) * size_t(n)) == 0;
    }
    return false;
}

size_t DictionaryProbe::MemoryBytes() const
{
    size_t bytes = sizeof *this + textPath.capacity();
    if (index.entries)
        bytes += size_t(index.capacity) * sizeof(ihmem_entry);
    if (collation.units)
        bytes += size_t(collation.capacity) * sizeof(ihash_unit);
    if (conv)
        bytes += sizeof(wxCSConv);
    return bytes;
}
