// The two searches that scan the dictionary's text beyond the headword
// lookup. The full-text mode: Ctrl+F or the toggle beside the box shows only
// the rows whose headword or translation holds the typed text, and Ctrl+F,
// the toggle, Enter or Escape go back to every row with the top hit on top.
// The suggestions: in the usual mode, a word no headword begins with gets
// the headwords that begin with it when case and accents are left aside, in
// the name label, and Tab takes the first of them.
//
// Both searches run on threads of their own and post their progress here;
// the next keystroke cancels them. The table maps its rows to the hits; this
// only tells the shown rows how many rows there are.
#ifndef QUILLO_TEXT_SCANS_H
#define QUILLO_TEXT_SCANS_H

#include "FullTextScanner.h"

#include <wx/event.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class BigGridTable;
class NoMatchCue;
class SearchHost;
class ShownRows;
class WholeEntries;
class wxThreadEvent;
class wxToggleButton;

// "1 hit", "0 hits", "1,234 hits".
wxString HitCountLabel(size_t hits);
// The hit count, or that the text changed during the search (whose hits
// were dropped then).
wxString SearchStatusLabel(size_t hits, ScanState state);
// "žlutě, žlutý" and, when more is set, ", ..." after them.
wxString SuggestionLabel(const std::vector<wxString> &words, bool more);

class TextScans : public wxEvtHandler {
public:
    static constexpr uint32_t kSuggestions = 5;  // headwords the name label offers

    // Makes the toggle, a child of parent. The others must outlive this.
    TextScans(wxWindow *parent, BigGridTable *table, ShownRows *shown, WholeEntries *entries, NoMatchCue *cue,
              SearchHost *host);
    ~TextScans() override;

    bool Active() const { return active; }
    void Toggle();
    void Enter();
    // Back to every row, the top hit (if any) as the top row.
    void Leave();
    // The box's text changed to text while the mode is on: searches it from
    // the start unless the same text of the same dictionary is shown already.
    void Restart(const wxString &text);

    // After a lookup of word in the usual mode (and the no-match cue set
    // for it): offers suggestions while no headword begins with the word,
    // else shows the name again.
    void AfterLookup(const wxString &word);
    // Puts the first suggestion in the search box, which looks it up; false
    // when none is offered.
    bool TakeSuggestion();
    bool SuggestionOffered() const { return !active && !suggestions.empty(); }
    const std::vector<wxString> &Suggestions() const { return suggestions; }

    wxToggleButton *toggle;  // beside the search box

private:
    void ShowHitCount();
    void StopSuggesting();

    void OnToggle(wxCommandEvent &event);
    void OnHitsFound(wxThreadEvent &event);
    void OnSuggestionsFound(wxThreadEvent &event);

    BigGridTable *table;
    ShownRows *shown;
    WholeEntries *entries;
    NoMatchCue *cue;
    SearchHost *host;
    bool active = false;
    FullTextScanner hits;            // the rows shown while active
    wxString searched;               // the text hits were searched for
    FullTextScanner suggestionScan;  // headwords that begin with the folded word
    bool suggesting = false;         // suggestionScan's result is wanted
    std::vector<wxString> suggestions;  // offered in the name label, first for Tab
};

#endif
