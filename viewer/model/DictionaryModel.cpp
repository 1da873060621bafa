#include "DictionaryModel.h"

#include "RegularFile.h"
#include "MarkPass.h"
#include "TextReader.h"

#include <malloc.h>
#include "WordKey.h"

#include <wx/strconv.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

// Bytes of a line kept when only its key matters: twenty units of at most
// nine characters fit well inside.
constexpr size_t kKeyLineMax = 999;

// Closes the file on every path out; nothing stays open between calls.
struct TextFile {
    explicit TextFile(const std::string &path) : fp(OpenRegularFile(path, "r")) {}
    ~TextFile()
    {
        if (fp)
            std::fclose(fp);
    }
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    bool SeekTo(uint32_t pos) { return fseeko(fp, off_t(pos), SEEK_SET) == 0; }

    FILE *fp;
};

// Line feeds from the current position to the end: the complete lines left.
int64_t CountLineFeeds(FILE *fp)
{
    int64_t n = 0;
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, fp)) > 0)
        n += std::count(block, block + got, '\n');
    return n;
}

void TrimRight(std::string &s)
{
    size_t end = s.find_last_not_of(" \t\r\n\v\f");
    s.erase(end == std::string::npos ? 0 : end + 1);
}

} // namespace

DictionaryModel::DictionaryModel()
{
    ihmem_init(&index);
    ihash_init(&collation);
    cacheRow.fill(kEmptySlot);
    ihash_fast_init(&collation, &fastUnits);
}

DictionaryModel::~DictionaryModel()
{
    StopPass();  // it reads the index and the collation table
    ihmem_close(&index);
    ihash_close(&collation);
}

bool DictionaryModel::LoadDictionary(const DictionaryDescriptor &d, int32_t *oldRows)
{
    autoSizeRows = d.autoSizeRows;

    // Nothing is replaced until the files have loaded, so a failed load
    // leaves the shown dictionary whole: its rows are read through its own
    // index.
    DictionaryFiles files;
    if (!LoadDictionaryFiles(d, IndexForm::kWhole, &files))
        return false;

    StopPass();
    ihmem_close(&index);
    index = files.index;
    ihmem_init(&files.index);
    ihash_close(&collation);
    collation = files.collation;
    ihash_init(&files.collation);
    recodeApplies = files.recodeApplies;
    textPath = files.textPath;
    textFile.Reset(textPath);
    conv = std::move(files.conv);
    charset = d.charset;
    loaded = d;
    marks.Clear();
    nextValid = false;
    ihash_fast_init(&collation, &fastUnits);
    if (oldRows)
        *oldRows = rowCount;
    rowCount = CountRows();
    cacheRow.fill(kEmptySlot);
    found = Found();
    textFile.Current();  // opened here rather than by the first row shown
    if (marksPassOnLoad)
        pass = std::make_unique<MarkPass>(textPath, &index, &collation, rowCount);
    return true;
}

void DictionaryModel::StopPass()
{
    if (pass)
        pass->Stop();
    pass.reset();
}

void DictionaryModel::TakePassMarks()
{
    if (!pass || !pass->Finished())
        return;
    std::unique_ptr<LineMarks> taken = pass->Take();
    pass.reset();
    // The blocks the pass's threads read are free now, but the allocator
    // keeps free pages inside its heap; hand them back to the system.
    malloc_trim(0);
    // Taken from the file as it was when the pass read it: OpenText checks
    // them against the file open now, as it does the marks of every read.
    if (taken)
        marks = std::move(*taken);
}

bool DictionaryModel::MarksPassRunning() const
{
    return pass && !pass->Finished();
}

void DictionaryModel::WaitForMarksPass()
{
    if (pass)
        pass->Wait();
    TakePassMarks();
}

int DictionaryModel::OpenText()
{
    const int fd = textFile.Current();
    if (fd < 0)
        return -1;
    TakePassMarks();
    if (!marks.SameFile(textFile.Id()))
        nextValid = false;
    return fd;
}

int32_t DictionaryModel::CountRows() const
{
    uint32_t last = ihmem_getline(&index, index.last);
    int64_t n = last == 0xFFFFFFFFu ? -1 : int64_t(last);
    TextFile f(textPath);
    if (f.fp && f.SeekTo(ihmem_getfpos(&index, index.last)))
        n += CountLineFeeds(f.fp);
    // Only a damaged index can push the count out of range.
    return int32_t(std::clamp<int64_t>(n, 0, INT32_MAX));
}

const std::string &DictionaryModel::RowText(int32_t row)
{
    const uint32_t r = uint32_t(row);
    for (int k = kCacheSlots - 1; k >= 0; k--)
        if (cacheRow[k] == r)
            return cacheText[k];

    TextReader f(OpenText());
    if (!f.Ok())
        return noText;
    std::string line;
    if (!ReadRow(f, r, line))
        return noText;
    TrimRight(line);
    RecodeText(line, false);
    std::rotate(cacheText.begin(), cacheText.begin() + 1, cacheText.end());
    std::rotate(cacheRow.begin(), cacheRow.begin() + 1, cacheRow.end());
    cacheText[kCacheSlots - 1] = std::move(line);
    cacheRow[kCacheSlots - 1] = r;
    return cacheText[kCacheSlots - 1];
}

bool DictionaryModel::ReadRow(TextReader &f, uint32_t r, std::string &text, size_t keep)
{
    const uint32_t e = ihmem_find_line(&index, r);
    const uint32_t first = ihmem_getline(&index, e);
    uint32_t i = first;
    uint64_t pos = ihmem_getfpos(&index, e);

    // Start from the nearest known line start of this entry's lines: a mark,
    // or where the row read last ended. Both were found by reading forward
    // from this entry, so the text is the same as reading from the entry.
    const bool marking = first != UINT32_MAX && first <= r;
    LineMarks::Scan scan(marking ? &marks : nullptr, e);
    uint64_t back = UINT64_MAX;  // start of the line before, when starting after it
    if (const LineMarks::Group *known = scan.Known()) {
        const uint64_t k = known->MarksUpTo(uint64_t(r) - first);
        if (k > 0) {
            i = uint32_t(first + k * LineMarks::kSpacing);
            pos = known->Mark(k);
        }
    }
    if (marking && nextValid && nextEntry == e && nextRow <= r && nextRow > i) {
        i = nextRow;
        pos = nextPos;
        back = nextBack;
    }
    if (pos > UINT32_MAX)
        return false;
    f.Seek(pos);
    nextValid = false;

    // Lines before the row are skipped without keeping them; should the file
    // end early, the last line read is read again, as it is what reading on
    // to the row would have left.
    uint64_t lineStart = pos, lastStart = 0;
    bool any = false, ended = false;
    for (; i <= r; i++) {
        uint64_t used = 0;
        if (!f.ReadLine(text, i == r ? keep : 0, &used)) {
            ended = true;
            break;
        }
        any = true;
        lastStart = lineStart;
        scan.Line(uint64_t(i) - first, lineStart);
        lineStart += used;
        if (i == UINT32_MAX) {
            ended = true;
            break;
        }
    }
    if (f.Error())
        return false;
    if (ended && !any)
        lastStart = back;
    if (ended && lastStart != UINT64_MAX && (any ? i - 1 != r : true)) {
        f.Seek(lastStart);
        if (!f.ReadLine(text, keep) || f.Error())
            return false;
    }
    scan.Keep();
    if (!ended && marking && r != UINT32_MAX) {
        nextValid = true;
        nextEntry = e;
        nextRow = r + 1;
        nextPos = lineStart;
        nextBack = lastStart;
    }
    return true;
}

wxString DictionaryModel::CellValue(int32_t row, int32_t col)
{
    const std::string &t = RowText(row);
    size_t tab = t.find('\t');
    if (col == 0)
        return Decode(t.data(), tab == std::string::npos ? t.size() : tab);
    if (tab == std::string::npos)
        return wxString();
    size_t end = t.find('\t', tab + 1);
    if (end == std::string::npos)
        end = t.size();
    return Decode(t.data() + tab + 1, end - tab - 1);
}

wxString DictionaryModel::Decode(const char *bytes, size_t len) const
{
    if (len == 0)
        return wxString();
    if (conv) {
        wxString s(bytes, *conv, len);
        if (!s.empty())
            return s;
        // Bytes that are no text in the charset (or a multi-byte character
        // cut at the display limit): show them byte for byte rather than
        // nothing.
    }
    return wxString(bytes, wxConvISO8859_1, len);
}

std::string DictionaryModel::EncodeWord(const wxString &word, bool *cut) const
{
    return EncodeTypedWord(word, conv.get(), cut);
}

ihash_key DictionaryModel::WordKey(const wxString &word) const
{
    bool cut;
    std::string w = EncodeWord(word, &cut);
    RecodeText(w, true);
    return KeyOfWordBytes(&collation, w, cut);
}

uint64_t DictionaryModel::MarksBefore(TextReader &f, const LineMarks::Group &group,
                                      const ihash_key &wordKey, uint64_t lastOffset) const
{
    // A mark whose line's first eight codes are known and differ from the
    // word's sorts as they do; only the others are read.
    uint64_t wordLead = 0, lineLead = 0;
    const bool haveLead = LineMarks::PackLead(wordKey.code, &wordLead);
    std::string text;
    ihash_key lineKey;
    uint64_t lo = 0, hi = group.SortedMarksUpTo(lastOffset);
    while (lo < hi) {
        uint64_t mid = (lo + hi + 1) / 2;
        bool before;
        if (haveLead && group.Lead(mid, &lineLead) && lineLead != wordLead) {
            before = lineLead < wordLead;
        } else {
            f.Seek(group.Mark(mid));
            before = false;
            if (f.ReadLine(text, kKeyLineMax)) {
                ihash_fast_gethash(&collation, &fastUnits, &lineKey, text.c_str());
                before = hashcmp(&wordKey, &lineKey) > 0;
            }
        }
        if (before)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

int32_t DictionaryModel::FindLiteralRow(const wxString &word)
{
    found.known = false;
    const ihash_key wordKey = WordKey(word);
    const uint32_t e = ihmem_find_hash(&index, ihash_hash2ulong(&wordKey));
    const uint32_t line = ihmem_getline(&index, e);
    TextReader f(OpenText());
    if (!f.Ok())
        return int32_t(line);

    // Start from the last mark that sorts before the word: reading forward
    // from the entry would have passed it and every line before it.
    const bool marking = line != UINT32_MAX;
    LineMarks::Scan scan(marking ? &marks : nullptr, e);
    uint32_t start = line;
    uint64_t pos = ihmem_getfpos(&index, e);
    const LineMarks::Group *known = scan.Known();
    if (known && rowCount > 0 && uint32_t(rowCount) - 1 >= line) {
        const uint64_t lastOffset = uint64_t(uint32_t(rowCount)) - 1 - line;
        const uint64_t k = MarksBefore(f, *known, wordKey, lastOffset);
        if (k > 0) {
            start = uint32_t(line + k * LineMarks::kSpacing);
            pos = known->Mark(k);
        }
    }

    std::string text;
    ihash_key lineKey;
    uint64_t used = 0, lineStart = pos;
    f.Seek(pos);
    // Whether lineKey is the key of row - 1, which is returned.
    bool keyOfRow = f.ReadLine(text, kKeyLineMax, &used);
    if (keyOfRow)
        lineStart += used;
    ihash_fast_gethash(&collation, &fastUnits, &lineKey, text.c_str());
    if (start == line && used > 0 && scan.NextInRun(0))
        scan.GrowRun();
    ihash_key previous = lineKey;

    uint32_t row = start + 1;
    while (row < uint32_t(rowCount) && hashcmp(&wordKey, &lineKey) > 0) {
        // Past the end every further read would compare the same last line
        // until the row count is reached.
        uint64_t at = lineStart;
        if (!f.ReadLine(text, kKeyLineMax, &used)) {
            row = uint32_t(rowCount);
            keyOfRow = false;
            break;
        }
        lineStart += used;
        ihash_fast_gethash(&collation, &fastUnits, &lineKey, text.c_str());
        const uint64_t n = uint64_t(row) - line;  // the line's offset in the entry's group
        scan.Line(n, at);
        if (scan.NextInRun(n) && hashcmp(&previous, &lineKey) <= 0)
            scan.GrowRun();
        previous = lineKey;
        row++;
    }
    scan.Keep();
    // An entry standing before the first keyed line has line all ones: a
    // word that sorts at or before the entry's own line belongs at the top.
    if (row == 0)
        return 0;
    // An entry whose line the text does not reach (the index promises more
    // than the text holds) would give a row past the last one.
    if (rowCount > 0 && row - 1 >= uint32_t(rowCount))
        return rowCount - 1;
    if (keyOfRow && !f.Error())
        found = Found{true, int32_t(row - 1), lineKey};
    return int32_t(row - 1);
}

void DictionaryModel::RecodeText(std::string &text, bool toFile) const
{
    if (!recodeActive || !recodeApplies)
        return;
    ApplyRecodePairs(text, toFile, recodeFrom.data(), recodeTo.data(),
                     std::clamp<int32_t>(recodeCount, 0, kRecodePairs));
}

std::vector<std::pair<char, char>> DictionaryModel::RecodeBytePairs() const
{
    std::vector<std::pair<char, char>> pairs;
    if (!recodeActive)
        return pairs;
    for (int32_t i = 0; i < std::clamp<int32_t>(recodeCount, 0, kRecodePairs); i++)
        if (recodeFrom[size_t(i)].size() == 1 && recodeTo[size_t(i)].size() == 1)
            pairs.emplace_back(recodeFrom[size_t(i)][0], recodeTo[size_t(i)][0]);
    return pairs;
}

std::string DictionaryModel::RecodeMap() const
{
    if (!recodeActive || !recodeApplies || recodeCount <= 0)
        return std::string();
    std::string map(256, '\0');
    bool any = false;
    for (int b = 0; b < 256; b++) {
        std::string one(1, char(b));
        RecodeText(one, false);
        map[size_t(b)] = one.size() == 1 ? one[0] : char(b);
        any = any || map[size_t(b)] != char(b);
    }
    return any ? map : std::string();
}
