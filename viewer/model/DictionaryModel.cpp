#include "DictionaryModel.h"

#include <wx/fontmap.h>
#include <wx/strconv.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Bytes of a line kept when only its key matters: twenty units of at most
// nine characters fit well inside.
constexpr size_t kKeyLineMax = 999;

// Closes the file on every path out; nothing stays open between calls.
struct TextFile {
    explicit TextFile(const std::string &path) : fp(std::fopen(path.c_str(), "r")) {}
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

// Reads one line of any length up to its line feed and keeps its first keep
// bytes (line feed not kept, a carriage return before it dropped as text mode
// elsewhere would). False at the end of the file, where it reads nothing and
// leaves out as it was.
bool ReadLine(FILE *fp, std::string &out, size_t keep)
{
    int c = getc_unlocked(fp);
    if (c == EOF)
        return false;
    out.clear();
    size_t length = 0;
    int previous = EOF;
    while (c != EOF && c != '\n') {
        if (length < keep)
            out.push_back(char(c));
        length++;
        previous = c;
        c = getc_unlocked(fp);
    }
    if (c == '\n' && previous == '\r' && length <= keep)
        out.pop_back();
    return true;
}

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

// Only names the toolkit knows by itself are taken ("UTF-8", "ISO-8859-2",
// "windows-1250", "KOI8-R" and their usual spellings): asking its font mapper
// about other names would read, and could create, a configuration file.
// The ASCII names give null, which reads bytes as ISO-8859-1, a superset.
bool MakeConv(const std::string &charset, std::unique_ptr<wxCSConv> &conv)
{
    wxFontEncoding enc = wxFontMapperBase::GetEncodingFromName(wxString::FromAscii(charset.c_str()));
    if (enc == wxFONTENCODING_DEFAULT || enc == wxFONTENCODING_ISO8859_1) {
        conv.reset();
        return true;
    }
    if (enc == wxFONTENCODING_MAX || enc == wxFONTENCODING_SYSTEM)
        return false;
    conv = std::make_unique<wxCSConv>(enc);
    return conv->IsOk();
}

} // namespace

DictionaryModel::DictionaryModel()
{
    ihmem_init(&index);
    ihash_init(&collation);
    cacheRow.fill(kEmptySlot);
}

DictionaryModel::~DictionaryModel()
{
    ihmem_close(&index);
    ihash_close(&collation);
}

bool DictionaryModel::LoadDictionary(const DictionaryDescriptor &d, int32_t *oldRows)
{
    autoSizeRows = d.autoSizeRows;

    std::unique_ptr<wxCSConv> newConv;
    if (!d.charset.empty() && !MakeConv(d.charset, newConv))
        return false;

    // A damaged index loads empty; it must fail like a missing one. Nothing
    // is replaced until both the index and the collation table have loaded,
    // so a failed load leaves the shown dictionary whole: its rows are read
    // through its own index.
    FILE *fp = std::fopen((d.basePath + ".ind").c_str(), "rb");
    if (!fp)
        return false;
    ihmem_index freshIndex;
    ihmem_init(&freshIndex);
    ihmem_load(&freshIndex, fp);
    std::fclose(fp);
    if (freshIndex.entries == nullptr)
        return false;

    fp = std::fopen(d.collationPath.c_str(), "r");
    if (!fp) {
        ihmem_close(&freshIndex);
        return false;
    }
    ihash_table freshCollation;
    ihash_init(&freshCollation);
    ihash_load(&freshCollation, fp);
    std::fclose(fp);

    ihmem_close(&index);
    index = freshIndex;
    ihash_close(&collation);
    collation = freshCollation;

    textPath = d.basePath + ".txt";
    conv = std::move(newConv);
    if (oldRows)
        *oldRows = rowCount;
    rowCount = CountRows();
    cacheRow.fill(kEmptySlot);
    return true;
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
    uint32_t r = uint32_t(row);
    for (int k = kCacheSlots - 1; k >= 0; k--)
        if (cacheRow[k] == r)
            return cacheText[k];

    TextFile f(textPath);
    if (!f.fp)
        return noText;
    uint32_t e = ihmem_find_line(&index, r);
    uint32_t i = ihmem_getline(&index, e);
    if (!f.SeekTo(ihmem_getfpos(&index, e)))
        return noText;
    std::string text;
    // Reads at the end of the file change nothing, so stopping there gives
    // the same text as reading on up to the row.
    for (; i <= r; i++)
        if (!ReadLine(f.fp, text, kShownLineMax) || i == UINT32_MAX)
            break;
    if (std::ferror(f.fp))
        return noText;

    std::rotate(cacheText.begin(), cacheText.begin() + 1, cacheText.end());
    std::rotate(cacheRow.begin(), cacheRow.begin() + 1, cacheRow.end());
    TrimRight(text);
    RecodeText(text, false);
    cacheText[kCacheSlots - 1] = std::move(text);
    cacheRow[kCacheSlots - 1] = r;
    return cacheText[kCacheSlots - 1];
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
    std::string out;
    *cut = false;
    for (wxUniChar ch : word) {
        wxUniChar::value_type v = ch.GetValue();
        if (!conv) {
            if (v > 0xFF) {
                *cut = true;
                break;
            }
            out.push_back(char(v));
            continue;
        }
        wchar_t wc = wchar_t(v);
        char buf[16];
        size_t n = conv->FromWChar(buf, sizeof buf, &wc, 1);
        if (n == wxCONV_FAILED || n > sizeof buf) {
            *cut = true;
            break;
        }
        out.append(buf, n);
    }
    return out;
}

int32_t DictionaryModel::FindRow(wxString word)
{
    bool cut;
    std::string w = EncodeWord(word, &cut);
    RecodeText(w, true);

    ihash_key wordKey;
    if (!cut) {
        ihash_gethash(&collation, &wordKey, w.c_str(), 0);
    } else {
        // A character the charset cannot hold sorts like one the table
        // lacks: 255 from its place on.
        const char *p = w.c_str(), *end = p + w.size();
        for (int32_t &code : wordKey.code) {
            uint32_t used = 0;
            code = p == end ? IHASH_CODE_NONE : ihash_charhash(&collation, p, &used);
            p += used;
        }
    }

    uint32_t e = ihmem_find_hash(&index, ihash_hash2ulong(&wordKey));
    uint32_t line = ihmem_getline(&index, e);
    TextFile f(textPath);
    if (!f.fp)
        return int32_t(line);

    std::string text;
    if (f.SeekTo(ihmem_getfpos(&index, e)))
        ReadLine(f.fp, text, kKeyLineMax);
    ihash_key lineKey;
    ihash_gethash(&collation, &lineKey, text.c_str(), 0);
    uint32_t row = line + 1;
    while (row < uint32_t(rowCount) && hashcmp(&wordKey, &lineKey) > 0) {
        // Past the end every further read would compare the same last line
        // until the row count is reached.
        if (!ReadLine(f.fp, text, kKeyLineMax)) {
            row = uint32_t(rowCount);
            break;
        }
        ihash_gethash(&collation, &lineKey, text.c_str(), 0);
        row++;
    }
    // An entry whose line the text does not reach (the index promises more
    // than the text holds) would give a row past the last one.
    if (rowCount > 0 && row - 1 >= uint32_t(rowCount))
        return rowCount - 1;
    return int32_t(row - 1);
}

void DictionaryModel::RecodeText(std::string &text, bool toFile) const
{
    if (!recodeActive)
        return;
    int32_t n = std::clamp<int32_t>(recodeCount, 0, kRecodePairs);
    for (int32_t i = 0; i < n; i++) {
        const std::string &from = toFile ? recodeTo[i] : recodeFrom[i];
        const std::string &to = toFile ? recodeFrom[i] : recodeTo[i];
        if (from.empty())
            continue;
        if (from.size() == 1 && to.size() == 1) {
            std::replace(text.begin(), text.end(), from[0], to[0]);
            continue;
        }
        std::string out;
        size_t pos = 0, hit;
        while ((hit = text.find(from, pos)) != std::string::npos) {
            out.append(text, pos, hit - pos);
            out += to;
            pos = hit + from.size();
        }
        if (pos == 0)
            continue;
        out.append(text, pos, std::string::npos);
        text = std::move(out);
    }
}
