// The dictionary model over a fuzzed dictionary, index and collation table:
// load, row count, rows and cells, and FindRow; and the probe of the
// dictionary buttons' marks over the same files.
// Input, parts separated by "%%" lines: the collation table, the dictionary
// text, the ".ind" bytes, words to look up (one a line), a recode file, and
// a charset selector. An empty index part stands for a consistent index:
// the text is then sorted by key and indexed as the builder would, and
// FindRow and the rows are checked against a plain scan.
#include "ConfigParser.h"
#include "DictionaryModel.h"
#include "DictionaryProbe.h"
#include "fuzz_support.h"

#include <wx/init.h>

#include <algorithm>
#include <cstring>

namespace {

// Among them a set read through the model's own byte table with bytes it
// lacks (windows-1255), another name of a set, and one the model refuses.
const char *const kCharsets[] = {"", "UTF-8", "ISO-8859-2", "windows-1250", "windows-1255", "latin2", "US-ASCII",
                                 "SHIFT_JIS"};

void PutLe32(std::string &s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s.push_back(char(v >> (8 * i)));
}

ihash_key KeyOf(const ihash_table &t, const std::string &s)
{
    ihash_key k;
    std::memset(&k, 0, sizeof k);
    ihash_gethash(&t, &k, s.c_str(), 0);
    return k;
}

// Sorts the lines by key and returns the index bytes the builder would write.
std::string SortAndIndex(const ihash_table &t, std::vector<std::string> &lines)
{
    std::stable_sort(lines.begin(), lines.end(), [&t](const std::string &a, const std::string &b) {
        ihash_key ka = KeyOf(t, a), kb = KeyOf(t, b);
        return hashcmp(&ka, &kb) < 0;
    });
    std::string entries;
    uint32_t count = 0, fpos = 0, lastHash = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        ihash_key k = KeyOf(t, lines[i]);
        uint32_t h = ihash_hash2ulong(&k);
        if (count == 0 || h != lastHash) {
            PutLe32(entries, h);
            PutLe32(entries, fpos);
            PutLe32(entries, uint32_t(i));
            count++;
            lastHash = h;
        }
        fpos += uint32_t(lines[i].size() + 1);
    }
    if (count == 0) {  // an empty dictionary still has one entry
        PutLe32(entries, 0);
        PutLe32(entries, 0);
        PutLe32(entries, 0);
        count = 1;
    }
    std::string bytes;
    PutLe32(bytes, count - 1);
    return bytes + entries;
}

// Whether some line's key begins with the word's key wk (its codes up to
// its end): the plain scan the probe is judged by.
bool AnyLineBeginsWith(const ihash_table &t, const std::vector<std::string> &lines, const ihash_key &wk)
{
    size_t n = 0;
    while (n < IHASH_KEY_CODES && wk.code[n] != 0)
        n++;
    for (const std::string &l : lines) {
        const ihash_key lk = KeyOf(t, l);
        if (std::memcmp(wk.code, lk.code, n * sizeof(int32_t)) == 0)
            return true;
    }
    return false;
}

std::string Trimmed(std::string s)
{
    size_t end = s.find_last_not_of(" \t\r\n\v\f");
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static wxInitializer wx;
    static fuzz::ScratchDir dir;
    std::vector<std::string> parts = fuzz::SplitParts(data, size, 6);
    const std::string &table = parts[0];
    std::string text = parts[1], ind = parts[2];
    const std::string &recode = parts[4];
    const char *charset = parts[5].empty() ? "" : kCharsets[uint8_t(parts[5][0]) % 8];

    ihash_table t;
    ihash_init(&t);
    FILE *fp = fuzz::OpenBytes(table);
    ihash_load(&t, fp);
    std::fclose(fp);

    std::vector<std::string> lines;
    bool checked = false;
    if (ind.empty()) {
        lines = fuzz::Lines(text);
        SortAndIndex(t, lines);
        text.clear();
        for (const std::string &l : lines)
            text += l + "\n";
        ind = SortAndIndex(t, lines);
        // The plain scan is a fair judge only where the model reads whole
        // lines byte for byte and the hash orders like the key.
        checked = recode.empty() && *charset == '\0' && text.find('\r') == std::string::npos;
        for (int32_t i = 0; checked && t.units && i <= t.last; i++)
            checked = t.units[i].code >= 1 && t.units[i].code <= 254;
        for (size_t i = 0; checked && i < lines.size(); i++)
            checked = lines[i].size() < 999;
    }

    dir.Write("d.txt", text);
    dir.Write("d.ind", ind);
    dir.Write("lang", table);
    DictionaryDescriptor d;
    d.basePath = dir.File("d");
    d.collationPath = dir.File("lang");
    d.charset = charset;

    DictionaryModel m;
    if (!recode.empty()) {
        // As the configuration loader fills the pairs.
        const auto pairs = ParseRecode(recode, DictionaryModel::kRecodePairs);
        for (size_t i = 0; i < pairs.size(); i++) {
            m.recodeFrom[i] = std::string(1, pairs[i].first);
            m.recodeTo[i] = std::string(1, pairs[i].second);
        }
        m.recodeCount = int32_t(pairs.size());
        m.recodeActive = true;
    }
    bool loaded = m.LoadDictionary(d);
    if (loaded && std::strcmp(charset, "SHIFT_JIS") == 0)
        std::abort();
    if (checked && (!loaded || m.rowCount != int32_t(lines.size())))
        std::abort();
    if (m.rowCount < 0)
        std::abort();

    // The probe loads what the model loads, and reads the recode pairs from it.
    DictionaryProbe probe;
    probe.UseRecodePairs(&m);
    if (probe.Load(d) != loaded)
        std::abort();

    const int32_t past = m.rowCount == INT32_MAX ? INT32_MAX : m.rowCount + 1;
    std::vector<int32_t> rows = {0, 1, m.rowCount - 1, m.rowCount, past, -1, INT32_MAX};
    for (int32_t r = 0; r < m.rowCount && r < 150; r++)
        rows.push_back(r);
    for (int32_t r : rows) {
        const std::string &row = m.RowText(r);
        if (row.size() > DictionaryModel::kShownLineMax)
            std::abort();
        if (checked && r >= 0 && r < m.rowCount && row != Trimmed(lines[size_t(r)]))
            std::abort();
        m.CellValue(r, 0);
        m.CellValue(r, 1);
        m.CellValue(r, 7);
    }

    for (const std::string &w : fuzz::Lines(parts[3])) {
        wxString word(w.data(), wxConvISO8859_1, w.size());
        int32_t found = m.FindRow(word);
        if (!checked || lines.empty())
            continue;
        if (m.FindRow(word) != found)  // nothing cached may change the answer
            std::abort();
        ihash_key wk = KeyOf(t, std::string(word.mb_str(wxConvISO8859_1)));
        int32_t want = int32_t(lines.size()) - 1;
        for (size_t i = 0; i < lines.size(); i++) {
            ihash_key lk = KeyOf(t, lines[i]);
            if (hashcmp(&lk, &wk) >= 0) {
                want = int32_t(i);
                break;
            }
        }
        if (found != want)
            std::abort();
        if (probe.HasEntryBeginningWith(word) != AnyLineBeginsWith(t, lines, wk))
            std::abort();
    }
    for (const std::string &w : fuzz::Lines(parts[3]))
        probe.HasEntryBeginningWith(wxString(w.data(), wxConvISO8859_1, w.size()));
    ihash_close(&t);
    return 0;
}
