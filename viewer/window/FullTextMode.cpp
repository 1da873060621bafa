#include "FullTextMode.h"

#include "BigGridTable.h"
#include "DictionaryName.h"
#include "PanelInput.h"
#include "QuilloPanel.h"
#include "QuilloTextCtrl.h"

#include <algorithm>
#include <string>

#include <wx/grid.h>
#include <wx/stattext.h>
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

FullTextMode::FullTextMode(QuilloPanel *owner) : panel(owner)
{
    toggle = new wxToggleButton(panel, wxID_ANY, "Text", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    toggle->SetToolTip("Search headwords and translations (Ctrl+F)");
    toggle->Bind(wxEVT_TOGGLEBUTTON, &FullTextMode::OnToggle, this);
    // Keys reach the panel from whichever child has the focus.
    panel->Bind(wxEVT_CHAR_HOOK, &FullTextMode::OnCharHook, this);
    Bind(wxEVT_THREAD, &FullTextMode::OnHitsFound, this, kHitsFound);
    Bind(wxEVT_THREAD, &FullTextMode::OnSuggestionsFound, this, kSuggestionsFound);
}

FullTextMode::~FullTextMode()
{
    // Before anything the searches post to goes. The panel's children are
    // gone by now and the table with its pointer to hits goes right after.
    hits.Cancel();
    suggestionScan.Cancel();
}

void FullTextMode::Toggle()
{
    if (active)
        Leave();
    else
        Enter();
}

void FullTextMode::Enter()
{
    if (!active) {
        StopSuggesting();
        active = true;
        searched.clear();
        Restart();
    }
    toggle->SetValue(true);
}

void FullTextMode::Leave()
{
    if (active) {
        const int32_t top = panel->Shown().TopLine();
        hits.Cancel();
        active = false;
        // No row of the dictionary's is on top yet.
        panel->Shown().SetTop(-1);
        panel->table->ShowHits(nullptr);
        ShowName();
        if (top >= 0)
            panel->Shown().ShowRowAtTop(top);
        else
            panel->SearchWord(true);
    }
    toggle->SetValue(false);
}

void FullTextMode::Restart()
{
    const wxString text = panel->searchBox->GetValue();
    if (panel->table->ShowingHits() && text == searched && hits.State() != ScanState::Changed)
        return;
    searched = text;
    panel->input->CloseEntry();
    panel->input->ShowNoMatch(false, wxString());
    BigGridTable &table = *panel->table;
    // No hit is shown from here on, as Start drops those of the last search.
    panel->Shown().SetTop(0);
    table.ShowHits(&hits);
    hits.Start(table.TextSearch(text, ScanRequest::Mode::Contains),
               [this] { wxQueueEvent(this, new wxThreadEvent(wxEVT_THREAD, kHitsFound)); });
    ShowHitCount();
}

void FullTextMode::OnHitsFound(wxThreadEvent &)
{
    BigGridTable &table = *panel->table;
    if (!active || !table.ShowingHits())
        return;
    if (hits.State() == ScanState::Changed) {
        // Its hits are dropped: the grid starts over with none.
        panel->topRow = 0;
        table.ShowHits(&hits);
        ShowHitCount();
        return;
    }
    const int32_t before = table.TakeFoundHits();
    const int32_t now = table.GetNumberRows();
    if (now == 0 && hits.State() != ScanState::Running && !searched.empty())
        panel->input->ShowNoMatch(true,
                                  wxString::Format("No headword or translation holds \"%s\"", searched));
    if (now == before)
        return;
    ShowHitCount();
    panel->Shown().TakeNewRows(before, now);
}

void FullTextMode::ShowHitCount()
{
    panel->nameLabel->SetLabel(SearchStatusLabel(size_t(panel->table->GetNumberRows()), hits.State()));
}

void FullTextMode::ShowName()
{
    panel->nameLabel->SetLabel(panel->Bar().ShownName());
}

void FullTextMode::AfterLookup()
{
    const wxString word = panel->searchBox->LookupWord();
    BigGridTable &table = *panel->table;
    const bool hadSuggestions = !suggestions.empty();
    StopSuggesting();
    if (word.empty() || table.rowCount <= 0 || !panel->input->NoMatch()) {
        if (hadSuggestions)
            ShowName();
        return;
    }
    ScanRequest req = table.TextSearch(word, ScanRequest::Mode::HeadwordPrefix);
    req.query.exact = false;
    req.maxHits = kSuggestions + 1;  // one more tells that there are more
    req.distinctHeadwords = true;
    suggesting = true;
    suggestionScan.Start(req,
                         [this] { wxQueueEvent(this, new wxThreadEvent(wxEVT_THREAD, kSuggestionsFound)); });
    // The old suggestions are for another word.
    if (hadSuggestions)
        ShowName();
}

void FullTextMode::StopSuggesting()
{
    suggesting = false;
    suggestions.clear();
    suggestionScan.Cancel();
}

void FullTextMode::OnSuggestionsFound(wxThreadEvent &)
{
    // Progress of a search still running, or the end of one no longer
    // wanted, shows nothing.
    if (!suggesting || active || suggestionScan.State() != ScanState::Done)
        return;
    suggesting = false;
    const std::vector<uint32_t> rows = suggestionScan.Hits(0, kSuggestions + 1);
    std::vector<wxString> words;
    for (uint32_t row : rows) {
        const wxString w = panel->table->CellValue(int32_t(row), 0);
        if (std::find(words.begin(), words.end(), w) == words.end())
            words.push_back(w);
    }
    const bool more = words.size() > kSuggestions;
    words.resize(std::min<size_t>(words.size(), kSuggestions));
    if (words.empty())
        return;
    suggestions = words;
    panel->nameLabel->SetLabel(SuggestionLabel(suggestions, more));
    // The label took the width of its text: the layout cuts it short of the
    // dictionary buttons.
    panel->SendSizeEvent();
}

bool FullTextMode::TakeSuggestion()
{
    if (active || suggestions.empty())
        return false;
    const wxString word = suggestions.front();
    // The text event this raises looks the word up.
    panel->searchBox->SetValue(word);
    panel->searchBox->SetInsertionPointEnd();
    return true;
}

void FullTextMode::OnCharHook(wxKeyEvent &event)
{
    const int key = event.GetKeyCode();
    const int mods = event.GetModifiers();
    if (key == 'F' && mods == wxMOD_CONTROL) {
        Toggle();
        return;
    }
    // Escape closes an entry shown first.
    if (active && mods == wxMOD_NONE && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER ||
                                         (key == WXK_ESCAPE && !panel->input->OpenEntry()))) {
        Leave();
        return;
    }
    if (key == WXK_TAB && mods == wxMOD_NONE && wxWindow::FindFocus() == panel->searchBox && TakeSuggestion())
        return;
    event.Skip();
}

void FullTextMode::OnToggle(wxCommandEvent &)
{
    if (toggle->GetValue() != active)
        Toggle();
    // Typing goes on in the box.
    panel->searchBox->SetFocus();
}
