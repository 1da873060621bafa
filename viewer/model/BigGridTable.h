// The grid's table over one dictionary: wxGrid asks it for cells and it
// answers from the dictionary model it also is. Its name, older than this
// code's naming style, is kept on purpose.
//
// Rows have three names in the window code. A dictionary line is a line of
// the dictionary's text, counted from 0. A table row is a row of this table:
// the dictionary line of the same number, or, while a full-text search's
// hits are shown, hit number r, whose line DictionaryLine gives; the table
// then has as many rows as hits taken up so far, so that the hits the search
// adds meanwhile reach the grid only when the window says so. A grid row is
// a row of the grid, which shows a window of the table rows (RowWindowTable).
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

    // Loads d and tells the rows-replaced listener; a successful load shows
    // every row again. A failed one leaves the rows and tells nobody.
    bool OpenDictionary(DictionaryDescriptor d);

    // Shows the hits of search (not owned; it must outlive the hit view), none
    // of them yet; null shows every row again. Returns the table's row count
    // before. The rows-replaced listener is told, as the rows are others now.
    int32_t ShowHits(const FullTextScanner *search);
    bool ShowingHits() const { return hitSearch != nullptr; }
    // What the hits shown were searched for (UTF-8, as FullTextQuery::Parse
    // gives it), for the rows to mark where it matches; null while every
    // row is shown.
    const FullTextQuery *HitQuery() const { return hitSearch ? &hitQuery : nullptr; }
    void SetHitQuery(FullTextQuery query) { hitQuery = std::move(query); }
    // Takes up the hits the search has found by now and returns the row
    // count before. Call it after every Start of the search with no hit
    // taken up before (ShowHits), as Start drops the hits.
    int32_t TakeFoundHits();
    // The dictionary line that tableRow shows; -1 for a row the table does
    // not have. The one place a table row becomes a line.
    int32_t DictionaryLine(int32_t tableRow) const;

    // Told whenever the table's rows are replaced by others: after every
    // load that OpenDictionary takes over, and whenever ShowHits changes the
    // rows, with the dictionary's row height. The grid shows a window of the
    // rows through a table of its own (QuilloGrid::ShowWindowOf), so it is
    // never this table's view: it learns of the change here.
    void SetRowsReplacedListener(std::function<void(int rowHeight)> listener)
    {
        rowsReplaced_ = std::move(listener);
    }

    int GetNumberRows() override;
    int GetNumberCols() override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString &value) override;

private:
    const FullTextScanner *hitSearch = nullptr;  // whose hits are the rows; null: every row
    FullTextQuery hitQuery;                      // what hitSearch searched for
    int32_t hitRows = 0;                         // hits taken up so far
    int rowHeight = 20;                          // the loaded dictionary's default row height
    std::function<void(int rowHeight)> rowsReplaced_;
};

#endif
