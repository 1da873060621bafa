// A row's whole entry and whether a headword begins with a typed word.
#include "DictionaryModel.h"

#include "TextReader.h"

#include <wx/strconv.h>

namespace {

void TrimLineEnd(std::string &s)
{
    size_t end = s.find_last_not_of(" \t\r\n\v\f");
    s.erase(end == std::string::npos ? 0 : end + 1);
}

} // namespace

DictionaryModel::Entry DictionaryModel::WholeEntry(int32_t row)
{
    Entry entry;
    if (row < 0 || row >= rowCount)
        return entry;
    TextReader f(OpenText());
    if (!f.Ok())
        return entry;
    std::string line;
    if (!ReadRow(f, uint32_t(row), line, kEntryMax + 1))
        return entry;
    entry.read = true;
    if (line.size() > kEntryMax) {
        line.resize(kEntryMax);
        entry.cut = true;
        // A character of several bytes cut in two is no text in its
        // charset: the cut goes before it (at most three bytes back).
        for (int drop = 0; conv && drop < 4; drop++) {
            if (!wxString(line.data(), *conv, line.size() - drop).empty()) {
                line.resize(line.size() - drop);
                break;
            }
        }
    }
    TrimLineEnd(line);
    RecodeText(line, false);
    const size_t tab = line.find('\t');
    entry.headword = Decode(line.data(), tab == std::string::npos ? line.size() : tab);
    if (tab != std::string::npos) {
        const size_t next = line.find('\t', tab + 1);
        const size_t end = next == std::string::npos ? line.size() : next;
        entry.translation = Decode(line.data() + tab + 1, end - tab - 1);
        if (next != std::string::npos)
            entry.notes = Decode(line.data() + next + 1, line.size() - next - 1);
    }
    return entry;
}

bool DictionaryModel::KeyBeginsWith(const ihash_key &lineKey, const ihash_key &wordKey)
{
    for (int i = 0; i < IHASH_KEY_CODES; i++) {
        if (wordKey.code[i] == IHASH_CODE_END)
            return true;
        if (lineKey.code[i] != wordKey.code[i])
            return false;
    }
    return true;
}

bool DictionaryModel::BeginsWith(int32_t row, const wxString &word)
{
    const ihash_key wordKey = WordKey(word);
    if (found.known && found.row == row)
        return KeyBeginsWith(found.key, wordKey);
    if (row < 0 || row >= rowCount)
        return false;
    TextReader f(OpenText());
    if (!f.Ok())
        return false;
    std::string line;
    if (!ReadRow(f, uint32_t(row), line))
        return false;
    ihash_key lineKey;
    ihash_fast_gethash(&collation, &fastUnits, &lineKey, line.c_str());
    return KeyBeginsWith(lineKey, wordKey);
}
