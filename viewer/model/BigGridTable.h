// The grid's table over one dictionary: wxGrid asks it for cells and it
// answers from the dictionary model it also is.
#ifndef QUILLO_BIG_GRID_TABLE_H
#define QUILLO_BIG_GRID_TABLE_H

#include "DictionaryModel.h"

#include <wx/grid.h>

class BigGridTable : public wxGridTableBase, public DictionaryModel {
public:
    BigGridTable();
    ~BigGridTable() override;

    // Loads d and, when attached to a grid, tells it the new row count and
    // row height; a load that keeps the count sends a deletion of zero rows
    // so the grid redraws.
    bool OpenDictionary(DictionaryDescriptor d);

    int GetNumberRows() override;
    int GetNumberCols() override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString &value) override;

protected:
    // Hands the row height and the row-count message to the view; tests
    // override it to watch the messages.
    virtual void TellView(wxGrid *grid, int rowHeight, wxGridTableMessage &msg);
};

#endif
