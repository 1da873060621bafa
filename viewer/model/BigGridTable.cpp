#include "BigGridTable.h"

#include <climits>

BigGridTable::BigGridTable() = default;

// The attribute provider handed to SetAttrProvider goes with the base.
BigGridTable::~BigGridTable() = default;

bool BigGridTable::OpenDictionary(DictionaryDescriptor d)
{
    int32_t oldRows = 0;
    if (!LoadDictionary(d, &oldRows))
        return false;
    const int height = d.rowHeight > uint32_t(INT_MAX) ? INT_MAX : int(d.rowHeight);
    if (loadListener_)
        loadListener_(height);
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

int BigGridTable::GetNumberRows() { return rowCount; }

int BigGridTable::GetNumberCols() { return 2; }

bool BigGridTable::IsEmptyCell(int, int) { return false; }

wxString BigGridTable::GetValue(int row, int col) { return CellValue(row, col); }

// Read-only: the grid's editing is switched off.
void BigGridTable::SetValue(int, int, const wxString &) {}
