// The grid's table over one dictionary: wxGrid asks it for cells and it
// answers from the dictionary model it also is.
//
// It shows either every row of the dictionary or only the rows a full-text
// search found: then table row r is the dictionary row of hit r, and the
// table has as many rows as hits taken up so far, so that the hits the
// search adds meanwhile reach the grid only when the window says so.
#ifndef QUILLO_BIG_GRID_TABLE_H
#define QUILLO_BIG_GRID_TABLE_H

#include "DictionaryModel.h"
#include "FullTextScanner.h"

#include <wx/grid.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class BigGridTable : public wxGridTableBase, public DictionaryModel {
public:
    BigGridTable();
    ~BigGridTable() override;

    // Loads d and, when attached to a grid, tells it the new row count and
    // row height; a load that keeps the count sends a deletion of zero rows
    // so the grid redraws. A successful load shows every row again.
    bool OpenDictionary(DictionaryDescriptor d);

    // Shows the hits of search (not owned; it must outlive the hit view), none
    // of them yet; null shows every row again. Returns the table's row count
    // before. The load listener is told, as the rows are others now.
    int32_t ShowHits(const FullTextScanner *search);
    bool ShowingHits() const { return hitSearch != nullptr; }
    // Takes up the hits the search has found by now and returns the row
    // count before. Call it after every Start of the search with no hit
    // taken up before (ShowHits), as Start drops the hits.
    int32_t TakeFoundHits();
    // The dictionary row that table row r shows; -1 for a row the table does
    // not have.
    int32_t DictionaryRow(int32_t r) const;

    // A search of the loaded dictionary for typed text (quoted: exact),
    // which is put in the file's bytes as a typed word is for a lookup. A
    // character the charset lacks is taken folded; one that has no bytes
    // even so leaves the term empty, which finds nothing. A folded search
    // folds the text with the recode pairs applied, as the grid shows it.
    ScanRequest TextSearch(const wxString &typed, ScanRequest::Mode mode) const;

    std::string charset;  // of the dictionary loaded, as its descriptor names it

    // Called after every load that OpenDictionary takes over, with the new
    // dictionary's row height, and whenever ShowHits changes the rows: a
    // grid that shows a window of the rows through a table of its own is
    // not this table's view and learns of the change here.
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
    const FullTextScanner *hitSearch = nullptr;  // whose hits are the rows; null: every row
    int32_t hitRows = 0;                         // hits taken up so far
    int rowHeight = 20;                          // the loaded dictionary's default row height
    std::function<void(int rowHeight)> loadListener_;
};

#endif
