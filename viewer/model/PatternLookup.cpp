// The lookup of a typed word that is no plain word: a pattern with "?" and
// "*", matched against the folded headwords as the full-text search matches
// them, or a word in double quotes, taken as it stands.
#include "DictionaryModel.h"

#include "TermPattern.h"
#include "TextFold.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// How FindRow and BeginsWith take a typed word: the word to look up as it
// stands in *literal, or false for a pattern.
bool LiteralOf(const wxString &word, wxString *literal)
{
    if (word.find_first_of("\"?*") == wxString::npos) {
        *literal = word;
        return true;
    }
    const FullTextQuery q = FullTextQuery::Parse(word.utf8_string());
    if (q.exact) {
        *literal = wxString::FromUTF8(q.term);
        return true;
    }
    *literal = word;
    return !HasWildcards(q.term);
}

} // namespace

ScanRequest DictionaryModel::TextSearch(const wxString &typed, ScanRequest::Mode mode) const
{
    ScanRequest req;
    req.path = textPath;
    req.charset = charset;
    req.mode = mode;
    req.rowLimit = uint32_t(std::max(0, rowCount));
    req.query = FullTextQuery::Parse(typed.utf8_string());
    std::string bytes;
    // Folded, a missing letter may still match as its base letter; exactly,
    // it cannot be in the file.
    // An open dictionary's charset always has a fold; the scan fails without.
    const TextFold *fold = TextFold::ForCharset(charset);
    if (fold == nullptr || !fold->FromUtf8(req.query.term, &bytes, !req.query.exact))
        bytes.clear();
    RecodeText(bytes, true);
    req.query.term = bytes;
    req.recode = RecodeMap();
    return req;
}

int32_t DictionaryModel::FindRow(wxString word)
{
    wxString literal;
    return LiteralOf(word, &literal) ? FindLiteralRow(literal) : FindPatternRow(word);
}

bool DictionaryModel::BeginsWith(int32_t row, const wxString &word)
{
    wxString literal;
    return LiteralOf(word, &literal) ? LiteralBeginsWith(row, literal) : HeadwordMatches(row, word);
}

int32_t DictionaryModel::FindPatternRow(const wxString &pattern)
{
    found.known = false;
    ScanRequest req = TextSearch(pattern, ScanRequest::Mode::HeadwordPrefix);
    req.maxHits = 1;
    const std::atomic<bool> cancel{false};
    uint32_t first = UINT32_MAX;
    ScanText(req, cancel, false, [&first](std::vector<ScanHit> &hits) {
        for (const ScanHit &hit : hits)
            first = std::min(first, hit.row);
    });
    if (first < req.rowLimit)
        return int32_t(first);
    // No headword matches: where the letters typed before the first
    // wildcard lead.
    const std::string typed = pattern.utf8_string();
    return FindLiteralRow(wxString::FromUTF8(typed.substr(0, typed.find_first_of("?*"))));
}

bool DictionaryModel::HeadwordMatches(int32_t row, const wxString &pattern)
{
    const TextFold *fold = TextFold::ForCharset(charset);
    std::string bytes;
    if (row < 0 || row >= rowCount || fold == nullptr || !fold->FromUtf8(pattern.utf8_string(), &bytes, true))
        return false;
    // The row as the grid shows it (recode pairs applied), as the typed
    // word's bytes are.
    const std::string &line = RowText(row);
    if (line.empty())
        return false;
    const std::string headword = fold->Fold(line.substr(0, line.find('\t')));
    return GlobMatches(headword.data(), headword.data() + headword.size(), fold->Fold(bytes) + "*", fold->IsUtf8());
}
