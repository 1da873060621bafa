/*
 * Turns a typed word into offered headwords. Follow opens the dictionary's text for lookup and
 * starts reading its forms in the background. After each lookup, AfterLookup tries lemmas at once,
 * and may start a worker thread for near headwords when there are none. The worker hands its
 * result back through the event queue, so the offers change only on the thread that handles
 * events. ShowLabel and TakeNext then read those offers. Whatever replaces or destroys the lookup
 * must first stop the worker and wait for the forms.
 */
#include "WordOffers.h"

#include "DictionaryModel.h"
#include "QuilloFolders.h"
#include "SearchHost.h"
#include "TextScans.h"
#include "WordLookup.h"

#include <wx/stdpaths.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

// The language's table of forms: installed beside the program, else the
// source tree's for a program run from its build folder.
std::string FormsTable(const std::string &language)
{
    if (language.empty())
        return std::string();
    const std::string program = wxStandardPaths::Get().GetExecutablePath().utf8_string();
    const std::string installed = SharedDataFolder(ProgramFolder(program)) + "/forms/" + language + ".tsv";
#ifdef QUILLO_FORMS_DIR
    // The fallback path is returned without a check of its own.
    if (access(installed.c_str(), R_OK) != 0)
        return std::string(QUILLO_FORMS_DIR) + "/" + language + ".tsv";
#endif
    return installed;
}

// Whether a and b name the same files read the same way.
bool SameFiles(const DictionaryDescriptor &a, const DictionaryDescriptor &b)
{
    return a.basePath == b.basePath && a.collationPath == b.collationPath && a.charset == b.charset &&
           a.charsetNamed == b.charsetNamed;
}

} // namespace

wxString LemmaLabel(const wxString &word, const std::vector<wxString> &lemmas)
{
    wxString label = word + wxString::FromUTF8(" \xE2\x86\x92 ");
    for (size_t i = 0; i < lemmas.size(); i++)
        label += (i ? ", " : "") + lemmas[i];
    return label;
}

WordOffers::WordOffers(SearchHost *searchHost) : host(searchHost) {}

WordOffers::~WordOffers()
{
    // The worker reads lookup and the forms task holds a bare pointer to morphology, so both must
    // end before the members go.
    StopNear();
    if (prepared.valid())
        prepared.wait();
}

void WordOffers::Follow(const DictionaryModel &shown)
{
    const DictionaryDescriptor &d = shown.Loaded();
    std::vector<std::pair<char, char>> pairs = shown.RecodeBytePairs();
    // The pairs count too: the same files under other recode pairs are opened again.
    if (SameFiles(d, followed) && pairs == followedPairs)
        return;
    StopNear();
    if (prepared.valid())
        prepared.wait();
    // The lookup goes first, since it was built on the text and the morphology.
    lookup.reset();
    morphology.reset();
    text.reset();
    // Noted before the opening is tried, so a dictionary that fails is not tried again on every
    // call.
    followed = d;
    followedPairs = std::move(pairs);
    Clear();
    auto opened = std::make_unique<DictionaryText>();
    std::string why;
    if (d.basePath.empty() || !opened->Open(d, followedPairs, &why))
        return;
    text = std::move(opened);
    morphology = std::make_unique<Morphology>();
    const std::string language = LanguageOfTable(d.collationPath);
    morphology->ReadLater(d.basePath + ".forms", FormsTable(language),
                          FindHunspellDictionary(d.basePath, language, {kHunspellFolder}));
    lookup = std::make_unique<WordLookup>(*text, morphology.get());
    const Morphology *m = morphology.get();
    prepared = std::async(std::launch::async, [m] { m->Prepare(); });
}

bool WordOffers::Ready() const
{
    // A wait of zero seconds only polls, so a keystroke is never held up here.
    return prepared.valid() && prepared.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void WordOffers::Clear()
{
    near = false;
    offers.clear();
    offeredFor.clear();
    taken = -1;
}

bool WordOffers::AfterLookup(const wxString &word, bool noneBegins)
{
    // The word in the box is an offer Tab took: the offers stay.
    if (taken >= 0 && size_t(taken) < offers.size() && word == offers[size_t(taken)]) {
        hadOffers = true;
        return true;
    }
    // Read before Clear empties the offers; ShowLabel needs it to know whether an old label must
    // go.
    hadOffers = Offered();
    StopNear();
    Clear();
    const std::string typed = word.utf8_string();
    offers = LemmasFor(word);
    if (Offered())
        offeredFor = word;
    else if (noneBegins && lookup && !typed.empty())
        StartNear(word);
    return Offered();
}

std::vector<wxString> WordOffers::LemmasFor(const wxString &word) const
{
    std::vector<wxString> lemmas;
    const std::string typed = word.utf8_string();
    // Ready comes before any use of morphology, which the other thread may still be filling.
    if (typed.empty() || !lookup || !Ready() || !lookup->HeadwordLines(typed, 1).empty())
        return lemmas;
    for (const Lemma &lemma : morphology->LemmasOf(typed)) {
        const wxString w = wxString::FromUTF8(lemma.word);
        // Two analyses can give one lemma, and a lemma the dictionary lacks would lead nowhere.
        if (std::find(lemmas.begin(), lemmas.end(), w) == lemmas.end() &&
            !lookup->HeadwordLines(lemma.word, 1).empty())
            lemmas.push_back(w);
    }
    return lemmas;
}

// The near headwords of a lookup's candidates: neither the word itself
// nor its lemmas, each once.
static std::vector<wxString> NearOf(const std::vector<Candidate> &candidates)
{
    std::vector<wxString> words;
    for (const Candidate &c : candidates) {
        const wxString w = wxString::FromUTF8(c.headword);
        if (c.match != MatchKind::Exact && c.match != MatchKind::Lemma &&
            std::find(words.begin(), words.end(), w) == words.end())
            words.push_back(w);
    }
    return words;
}

static LookupOptions NearOptions()
{
    LookupOptions options;
    options.offers = WordOffers::kNearOffers;
    options.lemmasOfHeadwords = false;
    options.maxEntries = 1;
    return options;
}

std::vector<wxString> WordOffers::NearHeadwords(const wxString &word) const
{
    if (!lookup || word.empty())
        return {};
    return NearOf(lookup->Find(word.utf8_string(), NearOptions()));
}

void WordOffers::StartNear(const wxString &word)
{
    // AfterLookup has called StopNear by now: assigning to a thread still joinable would end the
    // program, and clearing cancel would let an old search run on.
    const uint64_t mine = ++ticket;
    cancel = false;
    worker = std::thread([this, word, mine] {
        const std::vector<wxString> words = NearOf(lookup->Find(word.utf8_string(), NearOptions(), &cancel));
        if (cancel || words.empty())
            return;
        CallAfter([this, word, words, mine] {
            // Joining the worker does not take back an answer already queued. If this search got
            // ticket 2, the next StopNear makes it 3, and the late answer is dropped.
            if (mine != ticket || Offered())
                return;
            near = true;
            offers = words;
            offeredFor = word;
            host->SetStatus(SuggestionLabel(offers, false), true);
        });
    });
}

void WordOffers::StopNear()
{
    // Set before the join, which would otherwise wait for the whole search.
    cancel = true;
    ticket++;
    if (worker.joinable())
        worker.join();
}

void WordOffers::ShowLabel()
{
    if (Offered())
        host->SetStatus(near ? SuggestionLabel(offers, false) : LemmaLabel(offeredFor, offers), true);
    else if (hadOffers)
        host->ShowName();
}

bool WordOffers::TakeNext()
{
    if (offers.empty())
        return false;
    // From -1 the first step gives 0; with three offers it goes 0, 1, 2 and back to 0. It is set
    // before PutWord so that AfterLookup can recognise the word as an offer taken.
    taken = (taken + 1) % int(offers.size());
    host->PutWord(offers[size_t(taken)]);
    return true;
}
