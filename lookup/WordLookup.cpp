/*
 * Finds a word in one dictionary in stages, each tried only as far as the ones before leave a need
 * for it. Find trims the text, collects the lines whose headword equals it, then those of its
 * lemmas, and turns to AddOffers only when both gave nothing. HeadwordLines does the searching for
 * the first two stages: it narrows by index key and settles each line with HeadwordIs. The lookup
 * only refers to the dictionary and the morphology, so both must outlive it.
 */
#include "WordLookup.h"

#include "OutsideText.h"
#include "Utf8.h"

#include <algorithm>

namespace {

// Counts the codes before IHASH_CODE_END; a key that fills the whole array has no end mark, hence
// the bound.
int KeyUnits(const ihash_key &key)
{
    int n = 0;
    while (n < IHASH_KEY_CODES && key.code[n] != IHASH_CODE_END)
        n++;
    return n;
}

std::string TrimSpaces(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        a++;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        b--;
    return s.substr(a, b - a);
}

// The headword without the bracketed notes at its end.
std::string WithoutNotes(std::string s)
{
    // The position found in close picks the opener in open, so the two strings must list the
    // brackets in the same order.
    static const std::string open = "{[(<", close = "}])>";
    for (;;) {
        s = TrimSpaces(s);
        if (s.empty())
            return s;
        const size_t kind = close.find(s.back());
        if (kind == std::string::npos)
            return s;
        const size_t start = s.rfind(open[kind]);
        // A bracket without its opener is no note, and one that opens the headword is all there is
        // of it: "(etw.)" stays rather than becoming empty.
        if (start == std::string::npos || start == 0)
            return s;
        // One note goes in each pass: "Haus {n} [ugs.]" becomes "Haus {n} ", then "Haus".
        s.resize(start);
    }
}

} // namespace

const char *MatchKindName(MatchKind kind)
{
    switch (kind) {
    case MatchKind::Exact: return "exact";
    case MatchKind::Prefix: return "prefix";
    case MatchKind::Lemma: return "lemma";
    case MatchKind::Folded: return "folded";
    case MatchKind::Fuzzy: return "fuzzy";
    }
    return "exact";
}

bool HeadwordIs(const std::string &headword, const std::string &word)
{
    const std::string want = LowerUtf8(word);
    // The whole headword is tried first, so that a word which itself contains a semicolon or a
    // note can still match.
    if (LowerUtf8(headword) == want)
        return true;
    for (size_t at = 0; at <= headword.size();) {
        size_t end = headword.find(';', at);
        end = end == std::string::npos ? headword.size() : end;
        if (LowerUtf8(WithoutNotes(headword.substr(at, end - at))) == want)
            return true;
        // After the last part end is headword.size(), so at passes it and the loop stops.
        at = end + 1;
    }
    return false;
}

WordLookup::WordLookup(const DictionaryText &t, const Morphology *m) : text(t), morphology(m), classes(t) {}

std::vector<TextLine> WordLookup::HeadwordLines(const std::string &word, size_t max) const
{
    std::string bytes;
    // A word that the dictionary's charset cannot express cannot be one of its headwords.
    if (word.empty() || !text.Codec().FromUtf8(word, &bytes))
        return {};
    const ihash_key key = text.KeyOf(bytes);
    const int n = KeyUnits(key);
    TextLine first;
    if (!text.FirstAtOrAfter(key, &first))
        return {};
    // The lines that begin with the word's codes and go on, if at all, with
    // a space or a mark rather than a letter: "Haus {n}" but not "Hausboot".
    const auto candidate = [&](const std::string &, const ihash_key &k) {
        for (int i = 0; i < n; i++)
            if (k.code[i] != key.code[i])
                return false;
        // With a full key there is no code after the compared ones, and k.code[n] would lie past
        // the array.
        return n == IHASH_KEY_CODES || !classes.IsWordCode(k.code[n]);
    };
    std::vector<TextLine> lines;
    // The key test also lets "Haus am See" through for "Haus"; HeadwordIs decides on the text.
    // Only lines that pass both count towards max.
    for (TextLine &line : text.LinesFrom(first.offset, 4096, candidate))
        if (lines.size() < max && HeadwordIs(line.headword, word))
            lines.push_back(std::move(line));
    return lines;
}

void WordLookup::AddByHeadword(MatchKind kind, const std::vector<TextLine> &lines, const std::string &source,
                               std::vector<Candidate> *out)
{
    for (const TextLine &line : lines) {
        // Lines that share a headword join one candidate even when other headwords stand between
        // them; its source stays that of the first line added.
        auto same = std::find_if(out->begin(), out->end(), [&](const Candidate &c) {
            return c.match == kind && c.headword == line.headword;
        });
        if (same == out->end()) {
            Candidate c;
            c.match = kind;
            c.headword = line.headword;
            c.source = source;
            out->push_back(std::move(c));
            // push_back may move the vector's storage, so the iterator is taken anew.
            same = out->end() - 1;
        }
        same->entries.push_back(line);
    }
}

void WordLookup::AddOffers(const std::string &word, const LookupOptions &options, const std::atomic<bool> *cancel,
                           std::vector<Candidate> *out) const
{
    std::string bytes;
    if (!text.Codec().FromUtf8(word, &bytes))
        return;
    std::vector<NearMiss> misses = FindNearMisses(text, classes, bytes, options.offers, cancel);
    // Kept in separate lists because the prefix candidate has to go between the two kinds.
    std::vector<Candidate> folded, fuzzy;
    for (NearMiss &m : misses) {
        Candidate c;
        c.match = m.folded ? MatchKind::Folded : MatchKind::Fuzzy;
        c.edits = m.edits;
        c.headword = m.headword;
        for (TextLine &line : text.LinesFrom(m.offset, 1, [](const std::string &, const ihash_key &) { return true; }))
            c.entries.push_back(std::move(line));
        (m.folded ? folded : fuzzy).push_back(std::move(c));
    }
    // The first headword that begins with the word, as the viewer's grid
    // shows it at the top.
    std::vector<Candidate> prefix;
    const ihash_key key = text.KeyOf(bytes);
    TextLine first;
    // The line found may merely sort after the word, so its key has to agree in all of the word's
    // codes before it counts as beginning with it.
    if (text.FirstAtOrAfter(key, &first)) {
        std::string firstBytes;
        text.Codec().FromUtf8(first.headword, &firstBytes);
        const ihash_key lineKey = text.KeyOf(firstBytes);
        bool begins = true;
        for (int i = 0; i < KeyUnits(key); i++)
            begins = begins && lineKey.code[i] == key.code[i];
        if (begins) {
            Candidate c;
            c.match = MatchKind::Prefix;
            c.headword = first.headword;
            c.entries.push_back(first);
            prefix.push_back(std::move(c));
        }
    }
    // Folded candidates take the places first; with offers = 5 and four of them, the prefix
    // candidate takes the fifth and no fuzzy one is added.
    for (auto *list : {&folded, &prefix, &fuzzy})
        for (Candidate &c : *list)
            if (out->size() < options.offers)
                out->push_back(std::move(c));
}

std::vector<Candidate> WordLookup::Find(const std::string &typed, const LookupOptions &options,
                                        const std::atomic<bool> *cancel) const
{
    const std::string word = TrimOutsideText(typed);
    std::vector<Candidate> out;
    if (word.empty())
        return out;
    AddByHeadword(MatchKind::Exact, HeadwordLines(word, options.maxEntries), std::string(), &out);
    // Without lemmasOfHeadwords, lemmas are looked up only for a word that is no headword itself.
    if (morphology && (out.empty() || options.lemmasOfHeadwords)) {
        for (const Lemma &lemma : morphology->LemmasOf(word)) {
            std::vector<TextLine> lines = HeadwordLines(lemma.word, options.maxEntries);
            // A lemma that is also a headword the word equals is no news.
            lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const TextLine &l) {
                return std::any_of(out.begin(), out.end(), [&](const Candidate &c) {
                    return c.match == MatchKind::Exact && c.headword == l.headword;
                });
            }), lines.end());
            AddByHeadword(MatchKind::Lemma, lines, lemma.source, &out);
        }
    }
    // The search for near misses is left out when a headword or lemma was found, when no offers
    // are wanted, or when the caller has already cancelled.
    if (out.empty() && options.offers > 0 && !(cancel && cancel->load()))
        AddOffers(word, options, cancel, &out);
    return out;
}
