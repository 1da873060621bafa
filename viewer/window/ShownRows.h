// The rows the grid shows: the top row, the grid's window of table rows
// around it, the band of rows sized to their text and the scroll bar beside
// the grid for every table row. The panel's topRow is this class's top.
//
// With auto-sized rows, a jump to a row sizes only the rows from it down
// that fill the grid before it is drawn. The rest of the band around it
// (kBandAbove rows above, up to kBandBelow in all below) is measured at idle
// time, a few rows at a time, without a change to the grid, which would have
// it drawn again; FinishBand gives those rows their heights before a scroll
// needs them.
#ifndef QUILLO_SHOWN_ROWS_H
#define QUILLO_SHOWN_ROWS_H

#include "QuilloGrid.h"

#include <wx/event.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <utility>

class BigGridTable;
class wxGridEvent;
class wxScrollBar;
class wxScrollEvent;

class ShownRows : public wxEvtHandler {
public:
    // The band of table rows sized to their text around the top row: 10
    // above, the row, 49 below.
    static constexpr int32_t kBandAbove = QuilloGrid::kRowsAbove;
    static constexpr int32_t kBandBelow = 50;
    static constexpr int kRowBarWidth = 20;  // the room the layout leaves right of the columns

    // Makes the scroll bar beside grid, a child of panel, and takes over
    // the moves of the rows of table; the three must outlive this.
    void Attach(QuilloGrid *grid, BigGridTable *table, wxWindow *panel);
    // The scroll bar beside the grid, for every table row.
    wxScrollBar *RowBar() const { return rowBar; }

    // A search found row: it becomes the top row, its band sized.
    void ShowFoundRow(int32_t row);
    // Moves the top row by delta; a move past either end is dropped whole.
    void ScrollRows(int32_t delta);
    // Scrolls the grid so that row's top edge is at the top of the visible
    // area, as far as the end of the table allows, and sets the scroll bar
    // to it.
    void ScrollRowToTop(int32_t row);
    // Makes row (limited to the table) the top row, as a search that found
    // it would: the scroll bar's and the mouse wheel's moves.
    void ShowRowAtTop(int32_t row);
    // Takes row as the top row without moving anything, for rows about to
    // be replaced (-1: no row of the rows to come is on top yet).
    void SetTop(int32_t row) { top = row; }
    // The table grew from before rows to now (hits found): the window takes
    // the new rows in, those in the top row's band are sized, and the top
    // row stays on top.
    void TakeNewRows(int32_t before, int32_t now);
    // Sizes the rows of the band around the top row that a jump left
    // unsized, keeping the top row on top.
    void FinishBand();
    // Places the grid and its scroll bar in area and gives column 1 the
    // width the columns leave.
    void Place(const wxRect &area);
    // After the columns changed width: rows sized to other widths are sized
    // again, those shown at once, the rest of the band as after a jump.
    void RefitRows();

    // The dictionary line the top row shows, -1 for none.
    int32_t TopLine() const;
    // The dictionary line gridRow shows, -1 for none.
    int32_t LineAt(int gridRow) const;

    int32_t top = 0;  // the table row at the top of the grid

private:
    // Sizes the table's rows [from, to) that the grid's window holds to
    // their text, in one layout pass.
    void AutoSizeRows(int32_t from, int32_t to);
    // Sets the scroll bar to row among the table's rows.
    void UpdateRowBar(int32_t row);
    // The grid's window follows the table's new rows.
    void OnRowsReplaced(int rowHeight);
    // Sizes the rows from row down that fill the grid and leaves the rest
    // of its band to idle time and FinishBand.
    void SizeShownRows(int32_t row);
    // Whether rows of the top row's band are left to FinishBand; forgets
    // them once another row is on top.
    bool BandLeftIsCurrent();
    // Measures the next few rows of the band left; false once all are.
    bool MeasureBandStep();
    std::pair<int, int> ColumnWidths() const;

    void OnIdle(wxIdleEvent &event);
    void OnRowBar(wxScrollEvent &event);
    void OnGridWheel(wxMouseEvent &event);
    void OnGridCellSelected(wxGridEvent &event);

    QuilloGrid *grid = nullptr;
    wxScrollBar *rowBar = nullptr;
    BigGridTable *table = nullptr;

    // What a jump left of the top row's band: the rows from shown on to
    // size, the rows from measured on not measured yet below the top row,
    // and whether those above are. top is -1 when nothing is left.
    struct BandLeft {
        int32_t top = -1;
        int32_t shown = 0;
        int32_t measured = 0;
        bool aboveMeasured = false;
    };
    BandLeft bandLeft;
    std::pair<int, int> sizedWidths{-1, -1};  // the column widths rows were last sized at
    int wheelRotation = 0;  // the mouse wheel's turn not yet a whole notch
};

#endif
