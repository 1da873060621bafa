#include "QuilloPanel.h"

#include "About.h"
#include "BigGridTable.h"
#include "MyGridCellAttrProvider.h"
#include "NoMatchCue.h"
#include "PanelKeys.h"
#include "PanelLayout.h"
#include "QuilloBitmap.h"
#include "QuilloTextCtrl.h"
#include "SearchHost.h"
#include "TextScans.h"
#include "WholeEntries.h"
#include "WordOffers.h"
#include "WrappingRenderer.h"

#include <algorithm>

#include <wx/grid.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

namespace {
std::optional<wxSize> SizeOf(const wxWindow *w)
{
    if (!w)
        return std::nullopt;
    return w->GetSize();
}

void Place(wxWindow *w, const std::optional<wxRect> &r)
{
    if (w && r)
        w->SetSize(r->x, r->y, r->width, r->height, wxSIZE_AUTO);
}
}  // namespace

// The panel's answers to its helpers: the search box and the name label.
class QuilloPanel::Host : public SearchHost {
public:
    explicit Host(QuilloPanel &panel) : panel_(panel) {}

    wxString Word() const override { return panel_.searchBox->GetValue(); }
    void PutWord(const wxString &word) override
    {
        // The text event this raises looks the word up.
        panel_.searchBox->SetValue(word);
        panel_.searchBox->SetInsertionPointEnd();
    }
    void SearchAgain() override { panel_.SearchWord(true); }
    void FocusBox() override { panel_.searchBox->SetFocus(); }
    void SetStatus(const wxString &text, bool layOut) override
    {
        panel_.nameLabel->SetLabel(text);
        if (layOut)
            panel_.SendSizeEvent();
    }
    void ShowName() override { panel_.nameLabel->SetLabel(panel_.bar.ShownName()); }

private:
    QuilloPanel &panel_;
};

wxBEGIN_EVENT_TABLE(QuilloPanel, wxPanel)
    EVT_SIZE(QuilloPanel::OnSize)
    EVT_LEFT_DOWN(QuilloPanel::OnPanelClick)
    EVT_BUTTON(wxID_ANY, QuilloPanel::OnPanelClick)
    EVT_GRID_COL_SIZE(QuilloPanel::OnColumnSize)
    EVT_TIMER(wxID_ANY, QuilloPanel::OnTimer)
wxEND_EVENT_TABLE()

QuilloPanel::QuilloPanel(wxWindow *parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      grid(nullptr), searchBox(nullptr), searchLabel(nullptr), nameLabel(nullptr),
      dictionaryButtons(bar.buttons), logoButton(bar.logoButton), dictionaries(bar.dictionaries),
      dictionaryCount(bar.count), currentDictionary(bar.current), topRow(shown.top), pendingResize(0),
      pendingWidth(0), pendingHeight(0)
{
    // Every repaint of the grid draws the frame beneath it first, and a
    // frame without a font and colours of its own asks the theme for them
    // each time (a few hundred microseconds a keystroke): it keeps the ones
    // the theme gives now. Its children inherit nothing of it.
    if (parent != nullptr && parent->IsTopLevel()) {
        parent->SetOwnFont(parent->GetFont());
        parent->SetOwnForegroundColour(parent->GetForegroundColour());
        parent->SetOwnBackgroundColour(parent->GetBackgroundColour());
    }
    searchLabel = new wxStaticText(this, wxID_ANY, "Search:", wxPoint(5, 5), wxDefaultSize, 0);
    nameLabel = new wxStaticText(this, wxID_ANY, "Quillo", wxPoint(5, 5), wxDefaultSize, 0);
    searchBox = new QuilloTextCtrl(this, wxPoint(80, 0));
    searchBox->SetSearch([this](bool forced) { SearchWord(forced); });

    grid = new QuilloGrid(this, wxID_ANY, wxPoint(5, 30), wxSize(190, 200), wxWANTS_CHARS);
    table = std::make_unique<BigGridTable>();
    const BigGridTable *rows = table.get();
    table->SetAttrProvider(new MyGridCellAttrProvider(
        new WrappingRenderer(grid->TextSizes(), [rows] { return rows->HitQuery(); })));
    grid->ShowWindowOf(table.get());
    shown.Attach(grid, table.get(), this);
    grid->SetRowLabelSize(0);
    grid->SetColLabelSize(0);
    grid->SetCellHighlightPenWidth(0);
    grid->SetCellHighlightROPenWidth(0);
    grid->EnableEditing(false);
    grid->EnableScrolling(false, false);
    grid->Refresh(true, nullptr);

    cue = std::make_unique<NoMatchCue>(searchBox);
    host = std::make_unique<Host>(*this);
    entries = std::make_unique<WholeEntries>(this, grid, table.get(), &shown, host.get());
    scans = std::make_unique<TextScans>(this, table.get(), &shown, entries.get(), cue.get(), host.get());
    bar.Attach(this, table.get());
    bar.LoadWindowPictures();
    offers = std::make_unique<WordOffers>(host.get());
    keys = std::make_unique<PanelKeys>(this, searchBox, grid, &shown, entries.get(), scans.get(), offers.get());

    searchBox->SetFocus();
    topRow = 0;
    table->recodeActive = false;
    table->recodeCount = 0;
    timer.SetOwner(this, wxID_ANY);
}

QuilloPanel::~QuilloPanel()
{
    // The children point at the table and the pictures, so they go first.
    DestroyChildren();
}

void QuilloPanel::SearchWord(bool)
{
    // The word is read once and handed on with the search, in this order:
    // to the rows (or the full-text search), the entry shown and the cue,
    // the buttons' marks, and last the suggestions, which look at the cue.
    // The lookup takes it without what comes around a pasted word; the
    // full-text search takes the box's text as it stands.
    const wxString word = searchBox->LookupWord();
    if (scans->Active()) {
        offers->AfterLookup(wxString());
        scans->Restart(searchBox->GetValue());
        bar.UpdateMarks(word, topRow);
        return;
    }
    shown.ShowFoundRow(table->FindRow(word));
    // An entry shown belongs to the rows before the search (a dictionary
    // switch by a click searches without a key). The cue compares the
    // word with the found row's sort key; an empty word always matches.
    entries->AfterSearch();
    cue->Show(!word.empty() && !table->BeginsWith(topRow, word),
              wxString::Format("No headword begins with \"%s\"", word));
    // A word that is no headword but an inflected form: its lemmas are
    // offered, and the buttons mark the dictionaries that have them too.
    offers->Follow(*table);
    const bool lemmas = offers->AfterLookup(word, cue->Shown());
    bar.UpdateMarks(word, topRow, lemmas ? offers->Offers() : std::vector<wxString>());
    // The dictionary open for the lookup offers the headwords near the word
    // itself; without it, the suggestions of the text scan.
    scans->AfterLookup(lemmas || offers->Open() ? wxString() : word);
    offers->ShowLabel();
}

void QuilloPanel::SetScanToggle(std::function<void()> toggle)
{
    keys->SetScanToggle(std::move(toggle));
}

void QuilloPanel::ScrollRows(int32_t delta)
{
    shown.ScrollRows(delta);
}

void QuilloPanel::LayoutChildren()
{
    PanelLayoutInput in;
    in.client = GetClientSize();
    in.logo = SizeOf(logoButton);
    in.searchLabel = SizeOf(searchLabel);
    in.searchBox = SizeOf(searchBox);
    in.fullTextToggle = SizeOf(scans ? scans->toggle : nullptr);
    in.scanToggle = SizeOf(scanToggle);
    in.nameLabel = SizeOf(nameLabel);
    in.hasGrid = grid != nullptr;
    in.dictionaryCount = dictionaryCount;
    for (int i = 0; i < dictionaryCount && i < kMaxDictionaries && dictionaryButtons[i]; ++i)
        in.buttons.push_back(dictionaryButtons[i]->GetSize());

    const PanelLayout out = ComputePanelLayout(in);
    Place(logoButton, out.logo);
    Place(searchLabel, out.searchLabel);
    Place(searchBox, out.searchBox);
    Place(scans ? scans->toggle : nullptr, out.fullTextToggle);
    Place(scanToggle, out.scanToggle);
    Place(nameLabel, out.nameLabel);
    for (size_t i = 0; i < out.buttons.size(); ++i)
        Place(dictionaryButtons[i], out.buttons[i]);
    if (grid && out.grid)
        shown.Place(*out.grid);
    PlaceEmptyHint();
}

void QuilloPanel::ShowEmptyHint(const wxString &text)
{
    if (!emptyHint)
        emptyHint = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_CENTRE_HORIZONTAL);
    else
        emptyHint->SetLabel(text);
    // An empty grid and its scroll bar would only cover the text.
    grid->Hide();
    shown.RowBar()->Hide();
    PlaceEmptyHint();
}

void QuilloPanel::PlaceEmptyHint()
{
    if (!emptyHint)
        return;
    const wxSize text = emptyHint->GetBestSize();
    const wxRect area = grid->GetRect();
    emptyHint->SetSize(area.x + std::max(0, (area.width - text.x) / 2),
                       area.y + std::max(0, (area.height - text.y) / 2),
                       std::max(0, std::min(text.x, area.width)),
                       std::max(0, std::min(text.y, area.height)));
}

void QuilloPanel::OnSize(wxSizeEvent &)
{
    // A taller grid shows rows of the band that a jump left unsized. Sized
    // first: new column widths leave a band of their own.
    shown.FinishBand();
    LayoutChildren();
}

void QuilloPanel::OnColumnSize(wxGridSizeEvent &event)
{
    // The position is taken as the first column's new width whichever
    // border was dragged.
    if (grid) {
        const int clientWidth = GetClientSize().x;
        if (const auto width = DraggedFirstColumnWidth(clientWidth, event.GetPosition().x)) {
            grid->SetColSize(0, *width);
            grid->SetColSize(1, SecondColumnWidth(GridWidth(clientWidth), grid->GetColSize(0)));
            shown.RefitRows();
            grid->ForceRefresh();
        }
    }
    event.Skip();
}

void QuilloPanel::OnTimer(wxTimerEvent &)
{
    if (pendingResize) {
        if (wxWindow *frame = GetParent())
            frame->SetSize(pendingWidth, pendingHeight);
        pendingResize = 0;
    }
    SearchWord(true);
}

void QuilloPanel::OnPanelClick(wxMouseEvent &event)
{
    ShowOldAbout(event.GetId());
}

void QuilloPanel::OnPanelClick(wxCommandEvent &event)
{
    ShowOldAbout(event.GetId());
}

void QuilloPanel::ShowOldAbout(int id)
{
    // Only reachable from a window with the logo's id that sends its own
    // clicks or button commands, which no child does.
    if (id != kLogoId)
        return;
    ShowAboutBox(true);
}
