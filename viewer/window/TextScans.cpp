#include "TextScans.h"

#include "BigGridTable.h"
#include "NoMatchCue.h"
#include "SearchHost.h"
#include "ShownRows.h"
#include "WholeEntries.h"

#include <algorithm>
#include <string>

#include <wx/tglbtn.h>

namespace {
enum { kHitsFound = 1, kSuggestionsFound };
}

wxString HitCountLabel(size_t hits)
{
    std::string digits = std::to_string(hits);
    for (size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, ",");
    return digits + (hits == 1 ? " hit" : " hits");
}

wxString SearchStatusLabel(size_t hits, ScanState state)
{
    return state == ScanState::Changed ? wxString("The text changed during the search") : HitCountLabel(hits);
}

wxString SuggestionLabel(const std::vector<wxString> &words, bool more)
{
    wxString label;
    for (const wxString &w : words)
        label += (label.empty() ? "" : ", ") + w;
    if (more)
        label += ", ...";
    return label;
}

TextScans::TextScans(wxWindow *parent, BigGridTable *rows, ShownRows *shownRows, WholeEntries *wholeEntries,
                     NoMatchCue *noMatch, SearchHost *searchHost)
    : table(rows), shown(shownRows), entries(wholeEntries), cue(noMatch), host(searchHost)
{
    toggle = new wxToggleButton(parent, wxID_ANY, "Text", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    toggle->SetToolTip("Search headwords and translations (Ctrl+F)");
    toggle->Bind(wxEVT_TOGGLEBUTTON, &TextScans::OnToggle, this);
    Bind(wxEVT_THREAD, &TextScans::OnHitsFound, this, kHitsFound);
    Bind(wxEVT_THREAD, &TextScans::OnSuggestionsFound, this, kSuggestionsFound);
}

TextScans::~TextScans()
{
    // Before anything the searches post to goes. The window's children are
    // gone by now and the table with its pointer to hits goes right after.
    hits.Cancel();
    suggestionScan.Cancel();
}

void TextScans::Toggle()
{
    if (active)
        Leave();
    else
        Enter();
}

void TextScans::Enter()
{
    if (!active) {
        StopSuggesting();
        active = true;
        searched.clear();
        Restart(host->Word());
    }
    toggle->SetValue(true);
}

void TextScans::Leave()
{
    if (active) {
        const int32_t top = shown->TopLine();
        hits.Cancel();
        active = false;
        // No row of the dictionary's is on top yet.
        shown->SetTop(-1);
        table->ShowHits(nullptr);
        host->ShowName();
        if (top >= 0)
            shown->ShowRowAtTop(top);
        else
            host->SearchAgain();
    }
    toggle->SetValue(false);
}

void TextScans::Restart(const wxString &text)
{
    if (table->ShowingHits() && text == searched && hits.State() != ScanState::Changed)
        return;
    searched = text;
    entries->CloseEntry();
    cue->Show(false, wxString());
    // No hit is shown from here on, as Start drops those of the last search.
    shown->SetTop(0);
    table->ShowHits(&hits);
    table->SetHitQuery(FullTextQuery::Parse(text.utf8_string()));
    hits.Start(table->TextSearch(text, ScanRequest::Mode::Contains),
               [this] { wxQueueEvent(this, new wxThreadEvent(wxEVT_THREAD, kHitsFound)); });
    ShowHitCount();
}

void TextScans::OnHitsFound(wxThreadEvent &)
{
    if (!active || !table->ShowingHits())
        return;
    if (hits.State() == ScanState::Changed) {
        // Its hits are dropped: the grid starts over with none.
        shown->SetTop(0);
        table->ShowHits(&hits);
        ShowHitCount();
        return;
    }
    const int32_t before = table->TakeFoundHits();
    const int32_t now = table->GetNumberRows();
    if (now == 0 && hits.State() != ScanState::Running && !searched.empty())
        cue->Show(true, wxString::Format("No headword or translation holds \"%s\"", searched));
    if (now == before)
        return;
    ShowHitCount();
    shown->TakeNewRows(before, now);
}

void TextScans::ShowHitCount()
{
    host->SetStatus(SearchStatusLabel(size_t(table->GetNumberRows()), hits.State()), false);
}

void TextScans::AfterLookup(const wxString &word)
{
    const bool hadSuggestions = !suggestions.empty();
    StopSuggesting();
    if (word.empty() || table->rowCount <= 0 || !cue->Shown()) {
        if (hadSuggestions)
            host->ShowName();
        return;
    }
    ScanRequest req = table->TextSearch(word, ScanRequest::Mode::HeadwordPrefix);
    req.query.exact = false;
    req.maxHits = kSuggestions + 1;  // one more tells that there are more
    req.distinctHeadwords = true;
    suggesting = true;
    suggestionScan.Start(req,
                         [this] { wxQueueEvent(this, new wxThreadEvent(wxEVT_THREAD, kSuggestionsFound)); });
    // The old suggestions are for another word.
    if (hadSuggestions)
        host->ShowName();
}

void TextScans::StopSuggesting()
{
    suggesting = false;
    suggestions.clear();
    suggestionScan.Cancel();
}

void TextScans::OnSuggestionsFound(wxThreadEvent &)
{
    // Progress of a search still running, or the end of one no longer
    // wanted, shows nothing.
    if (!suggesting || active || suggestionScan.State() != ScanState::Done)
        return;
    suggesting = false;
    const std::vector<uint32_t> rows = suggestionScan.Hits(0, kSuggestions + 1);
    std::vector<wxString> words;
    for (uint32_t row : rows) {
        const wxString w = table->CellValue(int32_t(row), 0);
        if (std::find(words.begin(), words.end(), w) == words.end())
            words.push_back(w);
    }
    const bool more = words.size() > kSuggestions;
    words.resize(std::min<size_t>(words.size(), kSuggestions));
    if (words.empty())
        return;
    suggestions = words;
    // The label takes the width of its text: the layout cuts it short of
    // the dictionary buttons.
    host->SetStatus(SuggestionLabel(suggestions, more), true);
}

bool TextScans::TakeSuggestion()
{
    if (active || suggestions.empty())
        return false;
    const wxString word = suggestions.front();
    host->PutWord(word);
    return true;
}

void TextScans::OnToggle(wxCommandEvent &)
{
    if (toggle->GetValue() != active)
        Toggle();
    // Typing goes on in the box.
    host->FocusBox();
}
