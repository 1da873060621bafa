// The grid's table over a window of the dictionary table's rows: grid row r
// shows table row first + r, and every cell, value and look is asked of the
// table at that row here. The grid then keeps heights and bottom edges for
// the window's rows only, however long the dictionary; values and looks
// (row colours by table row) come from the dictionary's own table.
#ifndef QUILLO_ROW_WINDOW_TABLE_H
#define QUILLO_ROW_WINDOW_TABLE_H

#include <wx/grid.h>

#include <cstdint>

class RowWindowTable : public wxGridTableBase {
public:
    explicit RowWindowTable(wxGridTableBase *rows) : rows_(rows) {}

    // The dictionary's table the window looks into; not owned.
    wxGridTableBase *Rows() const { return rows_; }
    int32_t First() const { return first_; }
    int32_t Count() const { return count_; }
    // The table row that gridRow shows.
    int32_t TableRow(int gridRow) const { return first_ + gridRow; }

    // Shows count rows from first on. Tells the grid when the number of its
    // rows changes; a changed first row only changes what the cells read.
    // With tellAlways a count that stays sends a deletion of zero rows, which
    // makes the grid lay itself out again.
    void SetWindow(int32_t first, int32_t count, bool tellAlways);

    int GetNumberRows() override { return count_; }
    int GetNumberCols() override { return rows_->GetNumberCols(); }
    bool IsEmptyCell(int row, int col) override { return rows_->IsEmptyCell(TableRow(row), col); }
    wxString GetValue(int row, int col) override { return rows_->GetValue(TableRow(row), col); }
    void SetValue(int, int, const wxString &) override {}
    wxString GetRowLabelValue(int row) override { return rows_->GetRowLabelValue(TableRow(row)); }
    bool CanHaveAttributes() override { return rows_->CanHaveAttributes(); }
    wxGridCellAttr *GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override
    {
        return rows_->GetAttr(TableRow(row), col, kind);
    }
    // Looks given to a cell or row stay with its table row.
    void SetAttr(wxGridCellAttr *attr, int row, int col) override { rows_->SetAttr(attr, TableRow(row), col); }
    void SetRowAttr(wxGridCellAttr *attr, int row) override { rows_->SetRowAttr(attr, TableRow(row)); }
    void SetColAttr(wxGridCellAttr *attr, int col) override { rows_->SetColAttr(attr, col); }

private:
    wxGridTableBase *rows_;
    int32_t first_ = 0;
    int32_t count_ = 0;
};

#endif
