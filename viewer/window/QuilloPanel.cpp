#include "QuilloPanel.h"

#include "BigGridTable.h"
#include "FullTextMode.h"
#include "MyGridCellAttrProvider.h"
#include "WrappingRenderer.h"
#include "PanelInput.h"
#include "PanelLayout.h"
#include "About.h"
#include "QuilloBitmap.h"
#include "QuilloTextCtrl.h"

#include <algorithm>

#include <wx/grid.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

namespace {
// Rows of the band measured at a time at idle time.
const int32_t kIdleStep = 8;
const int kRowBarWidth = 20;  // the room the layout leaves right of the columns
const int32_t kPageRows = 10;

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

// The end of the band below top among n rows.
int32_t BandEnd(int32_t top, int32_t n)
{
    return ClampRow(int64_t{top} + QuilloPanel::kBandBelow, n);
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
    EVT_IDLE(QuilloPanel::OnIdle)
wxEND_EVENT_TABLE()

QuilloPanel::QuilloPanel(wxWindow *parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      grid(nullptr), rowBar(nullptr), searchBox(nullptr), searchLabel(nullptr), nameLabel(nullptr),
      dictionaryButtons(), logoButton(nullptr), dictionaryCount(0), currentDictionary(-1),
      topRow(0), pendingResize(0), pendingWidth(0), pendingHeight(0)
{
    searchLabel = new wxStaticText(this, wxID_ANY, "Search:", wxPoint(5, 5), wxDefaultSize, 0);
    nameLabel = new wxStaticText(this, wxID_ANY, "Quillo", wxPoint(5, 5), wxDefaultSize, 0);
    searchBox = new QuilloTextCtrl(this, wxPoint(80, 0));

    grid = new QuilloGrid(this, wxID_ANY, wxPoint(5, 30), wxSize(190, 200), wxWANTS_CHARS);
    table = std::make_unique<BigGridTable>();
    table->SetAttrProvider(new MyGridCellAttrProvider(new WrappingRenderer(grid->TextSizes())));
    grid->ShowWindowOf(table.get());
    table->SetRowsReplacedListener([this](int rowHeight) { OnRowsReplaced(rowHeight); });
    rowBar = new wxScrollBar(this, wxID_ANY, wxPoint(195, 30), wxSize(kRowBarWidth, 200), wxSB_VERTICAL);
    rowBar->Bind(wxEVT_SCROLL_THUMBTRACK, &QuilloPanel::OnRowBar, this);
    rowBar->Bind(wxEVT_SCROLL_CHANGED, &QuilloPanel::OnRowBar, this);
    rowBar->Bind(wxEVT_SCROLL_LINEUP, &QuilloPanel::OnRowBar, this);
    rowBar->Bind(wxEVT_SCROLL_LINEDOWN, &QuilloPanel::OnRowBar, this);
    rowBar->Bind(wxEVT_SCROLL_PAGEUP, &QuilloPanel::OnRowBar, this);
    rowBar->Bind(wxEVT_SCROLL_PAGEDOWN, &QuilloPanel::OnRowBar, this);
    rowBar->Bind(wxEVT_SCROLL_TOP, &QuilloPanel::OnRowBar, this);
    rowBar->Bind(wxEVT_SCROLL_BOTTOM, &QuilloPanel::OnRowBar, this);
    grid->GetGridWindow()->Bind(wxEVT_MOUSEWHEEL, &QuilloPanel::OnGridWheel, this);
    grid->Bind(wxEVT_KEY_DOWN, &QuilloPanel::OnGridKey, this);
    grid->Bind(wxEVT_GRID_SELECT_CELL, &QuilloPanel::OnGridCellSelected, this);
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
    const int32_t row = table->FindRow(searchBox->LookupWord());
    grid->MoveWindowTo(row);
    SizeShownRows(row);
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
    FinishBand();
    // Size the rows entering the band before placing the row: sizing rows
    // above it afterwards would push it off the top.
    grid->MoveWindowTo(t);
    if (delta > 0)
        AutoSizeRows(BandEnd(topRow, n), BandEnd(t, n));
    else
        AutoSizeRows(ClampRow(int64_t{t} - kBandAbove, n), ClampRow(int64_t{topRow} - kBandAbove, n));
    ScrollRowToTop(t);
    topRow = t;
    grid->ForceRefresh();
}

void QuilloPanel::ScrollRowToTop(int32_t row)
{
    if (row < 0 || row >= table->GetNumberRows())
        return;
    grid->MoveWindowTo(row);
    grid->ScrollRowToTop(row);
    UpdateRowBar(row);
}

void QuilloPanel::ShowRowAtTop(int32_t row)
{
    const int32_t n = table->GetNumberRows();
    if (n <= 0)
        return;
    row = std::max(0, std::min(row, n - 1));
    if (row == topRow && grid->RowAtViewTop() == row)
        return;
    grid->MoveWindowTo(row);
    SizeShownRows(row);
    topRow = row;
    ScrollRowToTop(row);
    grid->ForceRefresh();
}

void QuilloPanel::UpdateRowBar(int32_t top)
{
    // The thumb stands for the rows a screen shows; its position is the top
    // row, which may be any row up to the last.
    const int32_t n = table->GetNumberRows();
    const int rowHeight = std::max(1, grid->GetDefaultRowSize());
    const int shown = std::max(1, grid->GetGridWindow()->GetClientSize().y / rowHeight);
    if (n <= 0) {
        rowBar->SetScrollbar(0, 1, 1, 1);
        rowBar->Disable();
        return;
    }
    rowBar->Enable();
    top = std::max(0, std::min(top, n - 1));
    rowBar->SetScrollbar(top, shown, n - 1 + shown, kPageRows);
}

void QuilloPanel::OnRowsReplaced(int rowHeight)
{
    bandLeft = BandLeft{};
    sizedWidths = {-1, -1};
    grid->RowsReplaced(rowHeight);
    UpdateRowBar(topRow);
}

void QuilloPanel::OnRowBar(wxScrollEvent &event)
{
    if (event.GetPosition() != topRow)
        ShowRowAtTop(event.GetPosition());
}

void QuilloPanel::OnGridWheel(wxMouseEvent &event)
{
    // Lines as the wheel's notches ask for, down for a turn towards the
    // user, stopped at the ends rather than dropped. A touchpad's turns come
    // in parts of a notch and add up. The grid itself never scrolls away
    // from the top row.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() <= 0) {
        event.Skip();
        return;
    }
    wheelRotation += event.GetWheelRotation();
    const int notches = wheelRotation / event.GetWheelDelta();
    wheelRotation -= notches * event.GetWheelDelta();
    const int32_t n = table->GetNumberRows();
    const int64_t target = int64_t{topRow} - int64_t{notches} * event.GetLinesPerAction();
    const int32_t t = ClampRow(target, n - 1);
    if (t != topRow)
        ScrollRows(t - topRow);
}

void QuilloPanel::OnGridKey(wxKeyEvent &event)
{
    // The grid's own moves would scroll its window away from the top row.
    if (const int32_t step = QuilloTextCtrl::ScrollStep(event.GetKeyCode()))
        ScrollRows(step);
    else
        event.Skip();
}

void QuilloPanel::OnGridCellSelected(wxGridEvent &event)
{
    // Selecting a cell cut by the grid's bottom edge scrolls it into view;
    // the top row goes back to the top once the grid has done so.
    event.Skip();
    CallAfter([this] { grid->ScrollRowToTop(topRow); });
}

std::pair<int, int> QuilloPanel::ColumnWidths() const
{
    return {grid->GetColSize(0), grid->GetColSize(1)};
}

void QuilloPanel::AutoSizeRows(int32_t from, int32_t to)
{
    sizedWidths = ColumnWidths();
    // One layout pass for the whole band instead of one per row.
    grid->BeginBatch();
    grid->AutoSizeTableRows(from, to);
    grid->EndBatch();
}

void QuilloPanel::SizeShownRows(int32_t row)
{
    bandLeft = BandLeft{};
    if (!table->autoSizeRows)
        return;
    const int32_t end = BandEnd(row, table->GetNumberRows());
    sizedWidths = ColumnWidths();
    grid->BeginBatch();
    const int32_t sized = grid->AutoSizeTableRows(row, end, grid->GetGridWindow()->GetClientSize().y);
    grid->EndBatch();
    bandLeft = BandLeft{row, sized, sized, false};
}

bool QuilloPanel::BandLeftIsCurrent()
{
    // Another top row, or hits shown instead of the dictionary: the band
    // left is no longer the top row's.
    if (bandLeft.top >= 0 && (bandLeft.top != topRow || !table->autoSizeRows || fullText->Active()))
        bandLeft = BandLeft{};
    return bandLeft.top >= 0;
}

bool QuilloPanel::MeasureBandStep()
{
    if (!BandLeftIsCurrent())
        return false;
    const int32_t n = table->GetNumberRows();
    const int32_t top = bandLeft.top;
    const int32_t end = BandEnd(top, n);
    if (bandLeft.measured < end) {
        const int32_t to = ClampRow(int64_t{bandLeft.measured} + kIdleStep, end);
        grid->MeasureTableRows(bandLeft.measured, to);
        bandLeft.measured = to;
    } else if (!bandLeft.aboveMeasured) {
        grid->MeasureTableRows(ClampRow(int64_t{top} - kBandAbove, n), top);
        bandLeft.aboveMeasured = true;
    }
    return bandLeft.measured < end || !bandLeft.aboveMeasured;
}

void QuilloPanel::FinishBand()
{
    if (!BandLeftIsCurrent())
        return;
    const int32_t n = table->GetNumberRows();
    const int32_t top = bandLeft.top;
    grid->BeginBatch();
    grid->AutoSizeTableRows(bandLeft.shown, BandEnd(top, n));
    grid->AutoSizeTableRows(ClampRow(int64_t{top} - kBandAbove, n), top);
    grid->EndBatch();
    // The rows above pushed the top row down.
    grid->ScrollRowToTop(top);
    bandLeft = BandLeft{};
}

void QuilloPanel::RefitRows()
{
    if (!table->autoSizeRows || table->GetNumberRows() <= 0 || sizedWidths.first < 0 ||
        sizedWidths == ColumnWidths())
        return;
    SizeShownRows(topRow);
    ScrollRowToTop(topRow);
}

void QuilloPanel::OnIdle(wxIdleEvent &event)
{
    event.Skip();
    if (MeasureBandStep())
        event.RequestMore();
}

void QuilloPanel::LayoutChildren()
{
    PanelLayoutInput in;
    in.client = GetClientSize();
    in.logo = SizeOf(logoButton);
    in.searchLabel = SizeOf(searchLabel);
    in.searchBox = SizeOf(searchBox);
    in.fullTextToggle = SizeOf(fullText ? fullText->toggle : nullptr);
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
    Place(fullText ? fullText->toggle : nullptr, out.fullTextToggle);
    Place(scanToggle, out.scanToggle);
    Place(nameLabel, out.nameLabel);
    for (size_t i = 0; i < out.buttons.size(); ++i)
        Place(dictionaryButtons[i], out.buttons[i]);
    if (grid && out.grid) {
        // The scroll bar takes the room the columns leave at the right.
        const wxRect area = *out.grid;
        const int barWidth = std::min(kRowBarWidth, area.width);
        Place(grid, wxRect(area.x, area.y, area.width - barWidth, area.height));
        Place(rowBar, wxRect(area.GetRight() + 1 - barWidth, area.y, barWidth, area.height));
        const int textWidth = grid->GetColSize(1);
        grid->SetColSize(1, SecondColumnWidth(area.width, grid->GetColSize(0)));
        if (grid->GetColSize(1) != textWidth)
            RefitRows();
        // A taller grid may need more rows in its window.
        ScrollRowToTop(topRow);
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
    // An empty grid and its scroll bar would only cover the text.
    grid->Hide();
    rowBar->Hide();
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
    FinishBand();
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
            RefitRows();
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
