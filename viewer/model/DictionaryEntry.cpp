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

// A line whose third field is a lone "+" carries on the translation of the
// entry above it, which has the same headword: dictbuild writes an entry
// too long for one line so. Joined, the pieces give the entry back whole.
struct LinePieces {
    std::string headword, translation, rest;  // rest: after the second tab
    bool continues = false;
};

LinePieces SplitLine(std::string line)
{
    TrimLineEnd(line);
    LinePieces p;
    const size_t tab = line.find('\t');
    p.headword = line.substr(0, tab);
    if (tab == std::string::npos)
        return p;
    const size_t next = line.find('\t', tab + 1);
    p.translation = line.substr(tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1);
    if (next != std::string::npos)
        p.rest = line.substr(next + 1);
    p.continues = p.rest == "+";
    return p;
}

// Bounds on what one entry is joined from.
constexpr int32_t kJoinedLinesMax = 1 << 14;
constexpr size_t kJoinedBytesMax = size_t(16) << 20;

} // namespace

// The first line of the entry that row belongs to, split; row becomes its row.
bool DictionaryModel::FirstLineOfEntry(TextReader &f, int32_t &row, std::string &line, size_t most)
{
    if (!ReadRow(f, uint32_t(row), line, most + 1))
        return false;
    const int32_t shown = row;
    while (row > 0 && shown - row < kJoinedLinesMax) {
        const LinePieces here = SplitLine(line);
        std::string above;
        if (!here.continues || !ReadRow(f, uint32_t(row - 1), above, most + 1) ||
            SplitLine(above).headword != here.headword)
            break;
        row--;
        line.swap(above);
    }
    return true;
}

// Appends the translations of the continuation lines after row to text.
void DictionaryModel::JoinContinuations(TextReader &f, int32_t row, const std::string &headword,
                                        std::string &text, bool &cut)
{
    std::string line;
    for (int32_t r = row + 1, n = 0; r < rowCount && n < kJoinedLinesMax; r++, n++) {
        if (!ReadRow(f, uint32_t(r), line, kEntryMax + 1))
            return;
        const LinePieces next = SplitLine(line);
        if (!next.continues || next.headword != headword)
            return;
        if (text.size() + next.translation.size() > kJoinedBytesMax) {
            cut = true;
            return;
        }
        text += next.translation;
    }
}

DictionaryModel::Entry DictionaryModel::WholeEntry(int32_t row, size_t most)
{
    Entry entry;
    if (row < 0 || row >= rowCount)
        return entry;
    TextReader f(OpenText());
    if (!f.Ok())
        return entry;
    std::string line;
    if (!FirstLineOfEntry(f, row, line, most))
        return entry;
    entry.read = true;
    if (line.size() > most) {
        line.resize(most);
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
    LinePieces pieces = SplitLine(line);
    if (!entry.cut)
        JoinContinuations(f, row, pieces.headword, pieces.translation, entry.cut);
    RecodeText(pieces.headword, false);
    RecodeText(pieces.translation, false);
    RecodeText(pieces.rest, false);
    entry.headword = Decode(pieces.headword.data(), pieces.headword.size());
    entry.translation = Decode(pieces.translation.data(), pieces.translation.size());
    if (!pieces.continues)
        entry.notes = Decode(pieces.rest.data(), pieces.rest.size());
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

bool DictionaryModel::LiteralBeginsWith(int32_t row, const wxString &word)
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
