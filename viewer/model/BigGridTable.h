// The grid's table over one dictionary: wxGrid asks it for cells and it
// answers from the dictionary model it also is.
#ifndef QUILLO_BIG_GRID_TABLE_H
#define QUILLO_BIG_GRID_TABLE_H

#include "DictionaryModel.h"

#include <wx/grid.h>

#include <functional>
#include <utility>

class BigGridTable : public wxGridTableBase, public DictionaryModel {
public:
    BigGridTable();
    ~BigGridTable() override;

    // Loads d and, when attached to a grid, tells it the new row count and
    // row height; a load that keeps the count sends a deletion of zero rows
    // so the grid redraws.
    bool OpenDictionary(DictionaryDescriptor d);

    // Called after every load that OpenDictionary takes over, with the new
    // dictionary's row height: a grid that shows a window of the rows
    // through a table of its own is not this table's view and learns of
    // the load here.
    void SetLoadListener(std::function<void(int rowHeight)> listener) { loadListener_ = std::move(listener); }

    int GetNumberRows() override;
    int GetNumberCols() override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString &value) override;

protected:
    // Hands the row height and the row-count message to the view; tests
    // override it to watch the messages.
    virtual void TellView(wxGrid *grid, int rowHeight, wxGridTableMessage &msg);

private:
    std::function<void(int rowHeight)> loadListener_;
};

#endif
