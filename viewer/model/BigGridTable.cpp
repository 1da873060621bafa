#include "BigGridTable.h"

#include <algorithm>
#include <climits>

BigGridTable::BigGridTable() = default;

// The attribute provider handed to SetAttrProvider goes with the base.
BigGridTable::~BigGridTable() = default;

bool BigGridTable::OpenDictionary(DictionaryDescriptor d)
{
    // The grid has the rows this table showed, hits or the dictionary's.
    const int32_t shownRows = GetNumberRows();
    if (!LoadDictionary(d))
        return false;
    hitSearch = nullptr;
    hitRows = 0;
    const int32_t oldRows = shownRows;
    const int height = d.rowHeight > uint32_t(INT_MAX) ? INT_MAX : int(d.rowHeight);
    rowHeight = height;
    if (rowsReplaced_)
        rowsReplaced_(height);
    wxGrid *grid = GetView();
    if (!grid)
        return true;
    int32_t delta = rowCount - oldRows;
    if (delta > 0) {
        wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, delta, -1);
        TellView(grid, height, msg);
    } else {
        // Also when the count is unchanged: a deletion of zero rows makes the
        // grid lay itself out again and redraw the new text.
        wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, rowCount, -delta);
        TellView(grid, height, msg);
    }
    return true;
}

void BigGridTable::TellView(wxGrid *grid, int rowHeight, wxGridTableMessage &msg)
{
    grid->SetDefaultRowSize(rowHeight, true);
    grid->ProcessTableMessage(msg);
}

int32_t BigGridTable::ShowHits(const FullTextScanner *search)
{
    const int32_t before = GetNumberRows();
    hitSearch = search;
    hitRows = 0;
    if (rowsReplaced_)
        rowsReplaced_(rowHeight);
    return before;
}

int32_t BigGridTable::TakeFoundHits()
{
    const int32_t before = GetNumberRows();
    if (hitSearch)
        hitRows = int32_t(std::min<size_t>(hitSearch->HitCount(), size_t(INT32_MAX)));
    return before;
}

int32_t BigGridTable::DictionaryLine(int32_t tableRow) const
{
    if (!hitSearch)
        return tableRow >= 0 && tableRow < rowCount ? tableRow : -1;
    if (tableRow < 0 || tableRow >= hitRows)
        return -1;
    const uint32_t line = hitSearch->Hit(size_t(tableRow));
    return line == FullTextScanner::kNoRow ? -1 : int32_t(line);
}

int BigGridTable::GetNumberRows() { return hitSearch ? hitRows : rowCount; }

int BigGridTable::GetNumberCols() { return 2; }

bool BigGridTable::IsEmptyCell(int, int) { return false; }

wxString BigGridTable::GetValue(int row, int col)
{
    const int32_t line = hitSearch ? DictionaryLine(row) : row;
    return line < 0 ? wxString() : CellValue(line, col);
}

// Read-only: the grid's editing is switched off.
void BigGridTable::SetValue(int, int, const wxString &) {}

