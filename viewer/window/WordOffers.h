// The headwords the name label offers for a typed word that is not itself
// a headword of the dictionary shown: those it is an inflected form of
// ("ging → gehen"), found within the keystroke from the dictionary's forms,
// the language's table of forms and Hunspell; else, while no headword
// begins with it, the headwords near it (accents aside, near misses),
// found on a thread of their own that the next keystroke cancels. Tab
// takes the first offer and Tab again the next, while the box holds an
// offer taken.
//
// The dictionary's text is opened for the lookup beside the table, and its
// sources of forms are read on a thread of their own: until they are, a
// keystroke offers nothing rather than wait for them.
#ifndef QUILLO_WORD_OFFERS_H
#define QUILLO_WORD_OFFERS_H

#include "DictionaryDescriptor.h"
#include "DictionaryText.h"
#include "Morphology.h"

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <thread>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DictionaryModel;
class SearchHost;
class WordLookup;

// "ging → gehen" and, with more lemmas, "saw → see, saw".
wxString LemmaLabel(const wxString &word, const std::vector<wxString> &lemmas);

class WordOffers : public wxEvtHandler {
public:
    static constexpr size_t kNearOffers = 5;  // headwords near the word offered at most

    explicit WordOffers(SearchHost *host);
    ~WordOffers() override;

    // The dictionary shown is the one shown last loaded, however it was
    // opened: opened for the lookup, with the recode pairs in force as the
    // grid shows it, unless it is open so already; a dictionary that cannot
    // be opened offers nothing.
    void Follow(const DictionaryModel &shown);

    // Whether a dictionary is open for the lookup: it then offers the
    // headwords near a word too.
    bool Open() const { return lookup != nullptr; }
    // Whether the sources of forms of the dictionary open are read.
    bool Ready() const;
    // After a lookup of word: offers its lemmas when it is no headword, or
    // looks for the headwords near it when noneBegins (no headword begins
    // with it); keeps the offers when word is one of them, taken by Tab.
    // Returns whether lemmas are offered.
    bool AfterLookup(const wxString &word, bool noneBegins = false);
    // The name label shows the offers, or the name again when the offers
    // before the last lookup are gone.
    void ShowLabel();
    // The headwords of the dictionary open that word is an inflected form
    // of, when word is no headword itself and the sources of forms are read;
    // else none.
    std::vector<wxString> LemmasFor(const wxString &word) const;
    // The headwords near word (accents aside, near misses), found here and
    // now: at most kNearOffers, none when no dictionary is open.
    std::vector<wxString> NearHeadwords(const wxString &word) const;
    bool Offered() const { return !offers.empty(); }
    const std::vector<wxString> &Offers() const { return offers; }
    // Puts the next offer in the search box, the first after a new word;
    // false when none is offered.
    bool TakeNext();

private:
    void Clear();
    void StartNear(const wxString &word);
    void StopNear();

    SearchHost *host;
    DictionaryDescriptor followed;  // the dictionary open, or tried; basePath "" for none
    std::vector<std::pair<char, char>> followedPairs;  // the recode pairs it was opened with
    std::unique_ptr<DictionaryText> text;
    std::unique_ptr<Morphology> morphology;
    std::unique_ptr<WordLookup> lookup;
    std::future<void> prepared;  // the sources of forms read
    wxString offeredFor;         // the word the offers are for
    bool hadOffers = false;      // before the last lookup
    bool near = false;           // the offers are near misses, not lemmas
    std::thread worker;          // looking for the headwords near a word
    std::atomic<bool> cancel{false};
    uint64_t ticket = 0;         // of the last search started: older answers are dropped
    std::vector<wxString> offers;
    int taken = -1;  // the offer in the box, -1 for none
};

#endif
