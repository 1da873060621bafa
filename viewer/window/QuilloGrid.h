// The dictionary grid: a wxGrid that shows a window of the dictionary
// table's rows around the top row and sizes a band of rows to their text
// with one pass.
//
// wxGrid keeps the height and the bottom edge of every row once one row
// differs, and moves all those below a row whose height changes: over a
// dictionary of millions of rows every sized row would cost time and memory
// in proportion to the dictionary. So the grid's rows are only a window of
// the table's rows (RowWindowTable), moved with the top row; the heights
// rows were sized to are kept by table row and given back to the rows that
// enter the window. The grid scrolls in steps of one pixel, so a row can
// stand exactly at its top edge; a scroll bar for the whole table is the
// shown rows' (ShownRows). Rows named by int32_t here are table rows, those
// named by int grid rows (see BigGridTable.h for the three kinds of row).
#ifndef QUILLO_GRID_H
#define QUILLO_GRID_H

#include "RowWindowTable.h"
#include "TextSizeCache.h"

#include <wx/grid.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class QuilloGrid : public wxGrid {
public:
    using wxGrid::wxGrid;

    // Rows of the window above the top row; the auto-sized band reaches
    // as far.
    static constexpr int32_t kRowsAbove = 10;
    // The fewest rows the window holds (the whole dictionary when it has no
    // more); more when the grid is tall enough to show more.
    static constexpr int32_t kLeastWindowRows = 128;

    // Shows the rows of rows (the dictionary's table, not owned) through a
    // window of them from now on.
    void ShowWindowOf(wxGridTableBase *rows);
    // The table row shown as grid row 0 (0 without a window).
    int32_t FirstTableRow() const { return window_ ? window_->First() : 0; }
    // The table row that gridRow shows.
    int32_t TableRow(int gridRow) const { return window_ ? window_->TableRow(gridRow) : gridRow; }
    // The grid row showing tableRow, or -1 when it lies outside the window.
    int GridRow(int32_t tableRow) const;

    // After the table's rows were replaced: every row takes rowHeight, the
    // sizes found before are forgotten and the window starts at row 0.
    void RowsReplaced(int rowHeight);
    // Moves the window so that it holds table row top, the rows above it
    // down to the band's top and enough rows below to fill the grid; near
    // the end the window ends with the table.
    void MoveWindowTo(int32_t top);
    // AutoSizeRowBand over table rows [from, to), which the window holds
    // (rows outside it are left out). Returns the end of the rows sized (a
    // table row).
    int32_t AutoSizeTableRows(int32_t from, int32_t to, int fill = INT_MAX);
    // Measures table rows [from, to) as AutoSizeTableRows would and keeps
    // what they fit for it, leaving their heights as they are: nothing
    // shown changes.
    void MeasureTableRows(int32_t from, int32_t to);
    // Scrolls so that table row's top edge is at the top of the visible
    // area, as far as the grid's range allows; column 0 is brought into view
    // the usual way. Nothing for a row outside the window.
    void ScrollRowToTop(int32_t row);
    // The table row whose top edge is at the top of the visible area, or -1
    // when a row is cut there.
    int32_t RowAtViewTop();

    // Gives every row in [from, to) the height and minimal height
    // AutoSizeRow(row, true) gives it, rows of the range outside the grid
    // left out. Cells spanning several rows or columns are measured as
    // single cells: this grid has none. With fill, stops after the row
    // that makes the rows sized fill that many pixels; returns the end of
    // the rows sized.
    int AutoSizeRowBand(int from, int to, int fill = INT_MAX);

    // The minimal heights recorded, readable from outside.
    using wxGrid::GetRowMinimalHeight;

    // The text sizes rows are measured with; the renderer that draws the
    // grid's cells is given them too.
    const std::shared_ptr<TextSizeCache> &TextSizes() const { return textSizes_; }

private:
    // What a row measured, and a digest of what it was measured with.
    struct Fit {
        size_t key;
        int height;
    };
    static const size_t kFitsKept = 4096;

    // The height AutoSizeRow would give row, its cells measured on dc and
    // its label on labelDC, which holds the label font.
    int FittingRowHeight(int row, wxDC &dc, wxDC &labelDC);

    // The contexts rows are measured on: the cells' (which remembers text
    // sizes in textSizes_) and the labels'.
    struct Measuring;
    struct DeleteMeasuring {
        void operator()(Measuring *m) const;
    };
    using MeasuringPtr = std::unique_ptr<Measuring, DeleteMeasuring>;
    // The kept contexts, or else new ones owned by made.
    Measuring *MeasuringContexts(MeasuringPtr &made);
    MeasuringPtr measuring_;
    bool boundDpiChange_ = false;

    // The grid rows [a, b) that show the table rows [from, to) the window
    // holds; false when it holds none of them.
    bool WindowRows(int32_t from, int32_t to, int *a, int *b) const;
    // The heights rows [from, to) fit, -1 for a hidden row; no more rows
    // than fill fill pixels.
    std::vector<int> FitBand(int from, int to, int fill);
    // Gives the rows from `from` on the heights fit names (-1: leave the
    // row) and moves the rows below by what the band grew or shrank.
    void SetBandHeights(int from, const std::vector<int> &fit);

    // What a table row was sized to: its height and minimal height.
    struct Sized {
        int height;
        int minimal;
    };
    static constexpr size_t kSizedKept = 4096;

    // The rows the window holds for a grid as tall as this one.
    int32_t WindowRows();
    // Gives the window's rows the heights kept for them, the default to the rest.
    void ApplyWindowHeights();

    RowWindowTable *window_ = nullptr;       // the grid's table when it shows a window; the grid owns it
    std::unordered_map<int32_t, Sized> sized_;  // by table row; outside the window forgotten when full
    std::unordered_map<int32_t, Fit> fits_;  // by table row, forgotten when it grows past kFitsKept
    std::shared_ptr<TextSizeCache> textSizes_ = std::make_shared<TextSizeCache>();
};

#endif
