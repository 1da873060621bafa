/*
 * Serves cells from the loaded dictionary or from a search's hits, and hitSearch alone decides
 * which. Row numbers pass through DictionaryLine in the hit view, and the row count there is
 * hitRows, which grows only through TakeFoundHits.
 */
#include "BigGridTable.h"

#include <algorithm>
#include <climits>

BigGridTable::BigGridTable() = default;

// The attribute provider handed to SetAttrProvider goes with the base.
BigGridTable::~BigGridTable() = default;

bool BigGridTable::OpenDictionary(DictionaryDescriptor d)
{
    if (!LoadDictionary(d))
        return false;
    // Dropped only after a successful load, because hits name lines of the previous dictionary.
    // This comes before the listener is called, so it already finds the new rows.
    hitSearch = nullptr;
    hitRows = 0;
    rowHeight = d.rowHeight > uint32_t(INT_MAX) ? INT_MAX : int(d.rowHeight);
    if (rowsReplaced_)
        rowsReplaced_(rowHeight);
    return true;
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
    // The count is capped to what a 32-bit row number can hold.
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
    // A hit the search no longer has becomes -1, which GetValue shows as an empty cell.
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

