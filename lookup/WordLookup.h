// The lookup of a word as a reader meets it, in one dictionary: ranked
// candidates, each with how it was found. The viewer and quillo-lookup both
// ask it, so they never disagree.
//
// In order: the headwords equal to the word (case aside, and the notes a
// headword carries in brackets: "Haus" is "Haus {n}"); the headwords the
// word is an inflected form of; then, when neither is found, offers:
// headwords equal to it or beginning with it once accents are left aside,
// the first headword beginning with it, and near misses.
#ifndef QUILLO_WORD_LOOKUP_H
#define QUILLO_WORD_LOOKUP_H

#include "DictionaryText.h"
#include "Morphology.h"
#include "NearMiss.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

enum class MatchKind { Exact, Prefix, Lemma, Folded, Fuzzy };

// "exact", "prefix", "lemma", "folded" or "fuzzy".
const char *MatchKindName(MatchKind kind);

struct Candidate {
    MatchKind match = MatchKind::Exact;
    std::string headword;          // as the dictionary writes it, UTF-8
    std::vector<TextLine> entries; // its lines; an offer has its first only
    std::string source;            // of a lemma: "dictionary", "table" or "hunspell"
    int edits = 0;                 // of a near miss
};

struct LookupOptions {
    size_t offers = 5;             // at most this many folded, prefix and fuzzy candidates
    bool lemmasOfHeadwords = true; // look for lemmas also when the word is a headword
    size_t maxEntries = 64;        // lines kept of one headword
};

class WordLookup {
public:
    // text stays the caller's and open while the lookup is used; morphology
    // may be null (no lemmas).
    WordLookup(const DictionaryText &text, const Morphology *morphology);

    // The candidates for text from outside (trimmed first), best first;
    // none for text that trims to nothing. Stops early, with what it has,
    // once *cancel is set.
    std::vector<Candidate> Find(const std::string &text, const LookupOptions &options = {},
                                const std::atomic<bool> *cancel = nullptr) const;

    // The lines whose headword equals word (UTF-8), in dictionary order.
    std::vector<TextLine> HeadwordLines(const std::string &word, size_t max) const;

private:
    // One candidate per distinct headword of lines, in their order.
    static void AddByHeadword(MatchKind kind, const std::vector<TextLine> &lines, const std::string &source,
                              std::vector<Candidate> *out);
    void AddOffers(const std::string &word, const LookupOptions &options, const std::atomic<bool> *cancel,
                   std::vector<Candidate> *out) const;

    const DictionaryText &text;
    const Morphology *morphology;
    CodeClasses classes;
};

// Whether a headword is word: equal in lower case once the notes in
// brackets after it ("{m}", "[ugs.]", "(of a dice)") are left out; a
// headword of alternatives ("Haus {n}; Zuhause {n}") is each of them.
bool HeadwordIs(const std::string &headword, const std::string &word);

#endif
