#include "ShownRows.h"

#include "BigGridTable.h"
#include "PanelLayout.h"

#include <algorithm>

#include <wx/grid.h>
#include <wx/scrolbar.h>

namespace {
// Rows of the band measured at a time at idle time.
const int32_t kIdleStep = 8;
const int32_t kPageRows = 10;

// v limited to the rows 0 to n (n itself is the end of a range).
int32_t ClampRow(int64_t v, int32_t n)
{
    return static_cast<int32_t>(std::min<int64_t>(n, std::max<int64_t>(0, v)));
}

// The end of the band below top among n rows.
int32_t BandEnd(int32_t top, int32_t n)
{
    return ClampRow(int64_t{top} + ShownRows::kBandBelow, n);
}

// The start of the band above top among n rows.
int32_t BandStart(int32_t top, int32_t n)
{
    return ClampRow(int64_t{top} - ShownRows::kBandAbove, n);
}
}  // namespace

void ShownRows::Attach(QuilloGrid *shownGrid, BigGridTable *rows, wxWindow *panel)
{
    grid = shownGrid;
    table = rows;
    rowBar = new wxScrollBar(panel, wxID_ANY, wxPoint(195, 30), wxSize(kRowBarWidth, 200), wxSB_VERTICAL);
    table->SetRowsReplacedListener([this](int rowHeight) { OnRowsReplaced(rowHeight); });
    for (const wxEventTypeTag<wxScrollEvent> &type : {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_LINEUP,
                             wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                             wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM})
        rowBar->Bind(type, &ShownRows::OnRowBar, this);
    grid->GetGridWindow()->Bind(wxEVT_MOUSEWHEEL, &ShownRows::OnGridWheel, this);
    grid->Bind(wxEVT_GRID_SELECT_CELL, &ShownRows::OnGridCellSelected, this);
    panel->Bind(wxEVT_IDLE, &ShownRows::OnIdle, this);
}

void ShownRows::ShowFoundRow(int32_t row)
{
    grid->MoveWindowTo(row);
    SizeShownRows(row);
    top = row;
    grid->ForceRefresh();
    ScrollRowToTop(row);
    grid->ForceRefresh();
}

void ShownRows::ScrollRows(int32_t delta)
{
    const int32_t n = table->GetNumberRows();
    if (delta == 0)
        return;
    const int64_t target = int64_t{top} + delta;
    if (target < 0 || target >= n)
        return;
    const int32_t t = static_cast<int32_t>(target);
    FinishBand();
    // Size the rows entering the band before placing the row: sizing rows
    // above it afterwards would push it off the top.
    grid->MoveWindowTo(t);
    if (delta > 0)
        AutoSizeRows(BandEnd(top, n), BandEnd(t, n));
    else
        AutoSizeRows(BandStart(t, n), BandStart(top, n));
    ScrollRowToTop(t);
    top = t;
    grid->ForceRefresh();
}

void ShownRows::ScrollRowToTop(int32_t row)
{
    if (row < 0 || row >= table->GetNumberRows())
        return;
    grid->MoveWindowTo(row);
    grid->ScrollRowToTop(row);
    UpdateRowBar(row);
}

void ShownRows::ShowRowAtTop(int32_t row)
{
    const int32_t n = table->GetNumberRows();
    if (n <= 0)
        return;
    row = std::max(0, std::min(row, n - 1));
    if (row == top && grid->RowAtViewTop() == row)
        return;
    grid->MoveWindowTo(row);
    SizeShownRows(row);
    top = row;
    ScrollRowToTop(row);
    grid->ForceRefresh();
}

void ShownRows::TakeNewRows(int32_t before, int32_t now)
{
    grid->MoveWindowTo(top);
    if (table->autoSizeRows)
        AutoSizeRows(std::max(before, top - kBandAbove), std::min(now, top + kBandBelow));
    ScrollRowToTop(top);
    grid->ForceRefresh();
}

int32_t ShownRows::TopLine() const
{
    return table->DictionaryLine(top);
}

int32_t ShownRows::LineAt(int gridRow) const
{
    return table->DictionaryLine(grid->TableRow(gridRow));
}

void ShownRows::Place(const wxRect &area)
{
    // The scroll bar takes the room the columns leave at the right.
    const int barWidth = std::min(kRowBarWidth, area.width);
    grid->SetSize(area.x, area.y, area.width - barWidth, area.height, wxSIZE_AUTO);
    rowBar->SetSize(area.GetRight() + 1 - barWidth, area.y, barWidth, area.height, wxSIZE_AUTO);
    const int textWidth = grid->GetColSize(1);
    grid->SetColSize(1, SecondColumnWidth(area.width, grid->GetColSize(0)));
    if (grid->GetColSize(1) != textWidth)
        RefitRows();
    // A taller grid may need more rows in its window.
    ScrollRowToTop(top);
    grid->ForceRefresh();
}

void ShownRows::UpdateRowBar(int32_t row)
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
    row = std::max(0, std::min(row, n - 1));
    rowBar->SetScrollbar(row, shown, n - 1 + shown, kPageRows);
}

void ShownRows::OnRowsReplaced(int rowHeight)
{
    bandLeft = BandLeft{};
    sizedWidths = {-1, -1};
    grid->RowsReplaced(rowHeight);
    UpdateRowBar(top);
}

void ShownRows::OnRowBar(wxScrollEvent &event)
{
    if (event.GetPosition() != top)
        ShowRowAtTop(event.GetPosition());
}

void ShownRows::OnGridWheel(wxMouseEvent &event)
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
    const int64_t target = int64_t{top} - int64_t{notches} * event.GetLinesPerAction();
    const int32_t t = ClampRow(target, n - 1);
    if (t != top)
        ScrollRows(t - top);
}

void ShownRows::OnGridCellSelected(wxGridEvent &event)
{
    // Selecting a cell cut by the grid's bottom edge scrolls it into view;
    // the top row goes back to the top once the grid has done so.
    event.Skip();
    CallAfter([this] { grid->ScrollRowToTop(top); });
}

std::pair<int, int> ShownRows::ColumnWidths() const
{
    return {grid->GetColSize(0), grid->GetColSize(1)};
}

void ShownRows::AutoSizeRows(int32_t from, int32_t to)
{
    sizedWidths = ColumnWidths();
    // One layout pass for the whole band instead of one per row.
    grid->BeginBatch();
    grid->AutoSizeTableRows(from, to);
    grid->EndBatch();
}

void ShownRows::SizeShownRows(int32_t row)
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

bool ShownRows::BandLeftIsCurrent()
{
    // Another top row, or hits shown instead of the dictionary: the band
    // left is no longer the top row's.
    if (bandLeft.top >= 0 && (bandLeft.top != top || !table->autoSizeRows || table->ShowingHits()))
        bandLeft = BandLeft{};
    return bandLeft.top >= 0;
}

bool ShownRows::MeasureBandStep()
{
    if (!BandLeftIsCurrent())
        return false;
    const int32_t n = table->GetNumberRows();
    const int32_t bandTop = bandLeft.top;
    const int32_t end = BandEnd(bandTop, n);
    if (bandLeft.measured < end) {
        const int32_t to = ClampRow(int64_t{bandLeft.measured} + kIdleStep, end);
        grid->MeasureTableRows(bandLeft.measured, to);
        bandLeft.measured = to;
    } else if (!bandLeft.aboveMeasured) {
        grid->MeasureTableRows(BandStart(bandTop, n), bandTop);
        bandLeft.aboveMeasured = true;
    }
    return bandLeft.measured < end || !bandLeft.aboveMeasured;
}

void ShownRows::FinishBand()
{
    if (!BandLeftIsCurrent())
        return;
    const int32_t n = table->GetNumberRows();
    const int32_t bandTop = bandLeft.top;
    grid->BeginBatch();
    grid->AutoSizeTableRows(bandLeft.shown, BandEnd(bandTop, n));
    grid->AutoSizeTableRows(BandStart(bandTop, n), bandTop);
    grid->EndBatch();
    // The rows above pushed the top row down.
    grid->ScrollRowToTop(bandTop);
    bandLeft = BandLeft{};
}

void ShownRows::RefitRows()
{
    if (!table->autoSizeRows || table->GetNumberRows() <= 0 || sizedWidths.first < 0 ||
        sizedWidths == ColumnWidths())
        return;
    SizeShownRows(top);
    ScrollRowToTop(top);
}

void ShownRows::OnIdle(wxIdleEvent &event)
{
    event.Skip();
    if (MeasureBandStep())
        event.RequestMore();
}
