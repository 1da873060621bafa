#include "QuilloPanel.h"

#include "BigGridTable.h"
#include "FullTextMode.h"
#include "MyGridCellAttrProvider.h"
#include "PanelInput.h"
#include "PanelLayout.h"
#include "About.h"
#include "QuilloBitmap.h"
#include "QuilloTextCtrl.h"

#include <algorithm>

#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

namespace {
// Rows sized to their text around the top row: 10 above, the row, 49 below.
const int32_t kBandAbove = 10;
const int32_t kBandBelow = 50;

std::optional<wxSize> SizeOf(const wxWindow *w)
{
    if (!w)
        return std::nullopt;
    return w->GetSize();
}

// v limited to the rows 0 to n (n itself is the end of a range).
int32_t ClampRow(int64_t v, int32_t n)
{
    return static_cast<int32_t>(std::min<int64_t>(n, std::max<int64_t>(0, v)));
}

void Place(wxWindow *w, const std::optional<wxRect> &r)
{
    if (w && r)
        w->SetSize(r->x, r->y, r->width, r->height, wxSIZE_AUTO);
}
}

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
      dictionaryButtons(), logoButton(nullptr), dictionaryCount(0), currentDictionary(-1),
      topRow(0), pendingResize(0), pendingWidth(0), pendingHeight(0)
{
    searchLabel = new wxStaticText(this, wxID_ANY, "Search:", wxPoint(5, 5), wxDefaultSize, 0);
    nameLabel = new wxStaticText(this, wxID_ANY, "Quillo", wxPoint(5, 5), wxDefaultSize, 0);
    searchBox = new QuilloTextCtrl(this, wxPoint(80, 0));

    grid = new QuilloGrid(this, wxID_ANY, wxPoint(5, 30), wxSize(190, 200), wxWANTS_CHARS);
    table = std::make_unique<BigGridTable>();
    table->SetAttrProvider(new MyGridCellAttrProvider);
    grid->SetTable(table.get(), false, wxGrid::wxGridSelectCells);
    grid->SetRowLabelSize(0);
    grid->SetColLabelSize(0);
    grid->SetCellHighlightPenWidth(0);
    grid->SetCellHighlightROPenWidth(0);
    grid->EnableEditing(false);
    grid->EnableScrolling(false, false);
    grid->Refresh(true, nullptr);

    fullText = std::make_unique<FullTextMode>(this);
    LoadWindowPictures();
    input = std::make_unique<PanelInput>(this);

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
    searchCount++;
    if (fullText->Active()) {
        fullText->Restart();
        UpdateButtonMarks();
        return;
    }
    const int32_t n = table->GetNumberRows();
    const int32_t row = table->FindRow(searchBox->GetValue());
    if (table->autoSizeRows)
        AutoSizeRows(ClampRow(int64_t{row} - kBandAbove, n), ClampRow(int64_t{row} + kBandBelow, n));
    topRow = row;
    grid->ForceRefresh();
    ScrollRowToTop(row);
    grid->ForceRefresh();
    input->AfterSearch();
    UpdateButtonMarks();
    fullText->AfterLookup();
}

void QuilloPanel::ScrollRows(int32_t delta)
{
    const int32_t n = table->GetNumberRows();
    if (delta == 0)
        return;
    const int64_t target = int64_t{topRow} + delta;
    if (target < 0 || target >= n)
        return;
    const int32_t t = static_cast<int32_t>(target);
    // Size the rows entering the band before placing the row: sizing rows
    // above it afterwards would push it off the top.
    if (delta > 0)
        AutoSizeRows(ClampRow(int64_t{topRow} + kBandBelow, n), ClampRow(int64_t{t} + kBandBelow, n));
    else
        AutoSizeRows(ClampRow(int64_t{t} - kBandAbove, n), ClampRow(int64_t{topRow} - kBandAbove, n));
    ScrollRowToTop(t);
    topRow = t;
    grid->ForceRefresh();
}

void QuilloPanel::ScrollRowToTop(int32_t row)
{
    if (row < 0 || row >= grid->GetNumberRows())
        return;
    // Column 0 the usual way; then the row's top edge to the top of the view.
    grid->MakeCellVisible(row, 0);
    int unitX = 0;
    int unitY = 0;
    grid->GetScrollPixelsPerUnit(&unitX, &unitY);
    if (unitY <= 0)
        return;
    int viewX = 0;
    int viewY = 0;
    grid->GetViewStart(&viewX, &viewY);
    grid->Scroll(viewX, grid->CellToRect(row, 0).y / unitY);
}

void QuilloPanel::ShowRowAtTop(int32_t row)
{
    const int32_t n = table->GetNumberRows();
    if (n <= 0)
        return;
    row = std::max(0, std::min(row, n - 1));
    if (table->autoSizeRows)
        AutoSizeRows(ClampRow(int64_t{row} - kBandAbove, n), ClampRow(int64_t{row} + kBandBelow, n));
    topRow = row;
    ScrollRowToTop(row);
    grid->ForceRefresh();
}

void QuilloPanel::AutoSizeRows(int32_t from, int32_t to)
{
    // One layout pass for the whole band instead of one per row.
    grid->BeginBatch();
    grid->AutoSizeRowBand(from, to);
    grid->EndBatch();
}

void QuilloPanel::LayoutChildren()
{
    PanelLayoutInput in;
    in.client = GetClientSize();
    in.logo = SizeOf(logoButton);
    in.searchLabel = SizeOf(searchLabel);
    in.searchBox = SizeOf(searchBox);
    in.fullTextToggle = SizeOf(fullText ? fullText->toggle : nullptr);
    in.nameLabel = SizeOf(nameLabel);
    in.hasGrid = grid != nullptr;
    in.dictionaryCount = dictionaryCount;
    for (int i = 0; i < dictionaryCount && i < kMaxDictionaries && dictionaryButtons[i]; ++i)
        in.buttons.push_back(dictionaryButtons[i]->GetSize());

    const PanelLayout out = ComputePanelLayout(in);
    Place(logoButton, out.logo);
    Place(searchLabel, out.searchLabel);
    Place(searchBox, out.searchBox);
    Place(fullText ? fullText->toggle : nullptr, out.fullTextToggle);
    Place(nameLabel, out.nameLabel);
    for (size_t i = 0; i < out.buttons.size(); ++i)
        Place(dictionaryButtons[i], out.buttons[i]);
    if (grid && out.grid) {
        Place(grid, out.grid);
        grid->SetColSize(1, SecondColumnWidth(out.grid->width, grid->GetColSize(0)));
        grid->ForceRefresh();
    }
    PlaceEmptyHint();
}

void QuilloPanel::ShowEmptyHint(const wxString &text)
{
    if (!emptyHint)
        emptyHint = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_CENTRE_HORIZONTAL);
    else
        emptyHint->SetLabel(text);
    // An empty grid would only cover the text.
    grid->Hide();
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
