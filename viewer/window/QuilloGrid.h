// The dictionary grid: a wxGrid that shows a window of a dictionary's rows
// around the top row and sizes a band of rows to their text with one pass.
//
// wxGrid keeps the height and the bottom edge of every row once one row
// differs, and moves all those below a row whose height changes: over a
// dictionary of millions of rows every sized row would cost time and memory
// in proportion to the dictionary. So the grid's rows are only a window of
// the dictionary (RowWindowTable), moved with the top row; the heights rows
// were sized to are kept by dictionary row and given back to the rows that
// enter the window. The grid scrolls in steps of one pixel, so a row can
// stand exactly at its top edge; a scroll bar for the whole dictionary is
// the panel's.
#ifndef QUILLO_GRID_H
#define QUILLO_GRID_H

#include "RowWindowTable.h"
#include "WrappingRenderer.h"

#include <wx/grid.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QuilloGrid : public wxGrid, public TextMeasurer {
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
    // The dictionary row shown as grid row 0 (0 without a window).
    int32_t FirstRow() const { return window_ ? window_->First() : 0; }
    // The grid row showing dictionary row row, or -1 when it lies outside
    // the window.
    int GridRow(int32_t row) const;

    // After the dictionary changed: every row takes rowHeight, the sizes
    // found before are forgotten and the window starts at row 0.
    void DictionaryLoaded(int rowHeight);
    // Moves the window so that it holds row top, the rows above it down to
    // the band's top and enough rows below to fill the grid; near the end
    // the window ends with the dictionary.
    void MoveWindowTo(int32_t top);
    // AutoSizeRowBand over dictionary rows [from, to), which the window
    // holds (rows outside it are left out). Returns the end of the rows
    // sized (a dictionary row).
    int32_t AutoSizeDictionaryRows(int32_t from, int32_t to, int fill = INT_MAX);
    // Measures dictionary rows [from, to) as AutoSizeDictionaryRows would
    // and keeps what they fit for it, leaving their heights as they are:
    // nothing shown changes.
    void MeasureDictionaryRows(int32_t from, int32_t to);
    // Scrolls so that dictionary row's top edge is at the top of the visible
    // area, as far as the grid's range allows; column 0 is brought into view
    // the usual way. Nothing for a row outside the window.
    void ScrollRowToTop(int32_t row);
    // The dictionary row whose top edge is at the top of the visible area,
    // or -1 when a row is cut there.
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

    // The lines text wraps to as the dictionary's renderer draws them, and
    // the size of a text, taken from extents_ where known.
    wxArrayString WrappedLines(wxDC &dc, const wxString &text, wxCoord maxWidth) override;
    wxSize TextSize(wxDC &dc, const wxString &text) override;
    // A line drawn in one font is as high as each of its words measured
    // alone, so a line whose words were all measured while wrapping its
    // row is not measured again when the row is drawn. Taken for a line
    // of the first 256 characters but the control ones (every text font
    // has those, so the line is drawn in one font) whose words are kept
    // with one height and descent; any other line is measured.
    wxCoord LineHeight(wxDC &dc, const wxString &line) override;

    // Text extents measured while sizing and drawing rows, by font and
    // text: the words of the rows, which repeat from row to row, and the
    // last lines measured whole (sizing measures each line of a row, then
    // drawing the row measures it again). When a half fills, what was not
    // used since the other half filled is forgotten.
    struct Extent {
        wxCoord x = 0, y = 0, descent = 0, leading = 0;
    };
    class Extents {
    public:
        // A small number for what a font's measurements are kept under.
        uint32_t FontId(const wxString &fontKey);
        const Extent *Find(uint32_t font, const wxString &text);
        void Keep(uint32_t font, const wxString &text, const Extent &e);

        // What text measures in font: as kept, or as measure() gives it,
        // then kept.
        template <class Measure>
        Extent Get(uint32_t font, const wxString &text, Measure measure)
        {
            if (const Extent *known = Find(font, text))
                return *known;
            const Extent e = measure();
            Keep(font, text, e);
            return e;
        }

        // The advance of character code in font (as WrappingRenderer's
        // Advance gives it), or kUnknown; Advance measures it with
        // measure() and keeps it. Advances are never forgotten, but those
        // of a font's characters past the first 65,536 codes are when more
        // than kOtherAdvances of them are kept.
        static constexpr int32_t kUnknown = INT32_MIN;
        int32_t FindAdvance(uint32_t font, uint32_t code) const;
        void KeepAdvance(uint32_t font, uint32_t code, int32_t advance);
        template <class Measure>
        int32_t Advance(uint32_t font, uint32_t code, Measure measure)
        {
            int32_t a = FindAdvance(font, code);
            if (a == kUnknown) {
                a = measure();
                KeepAdvance(font, code, a);
            }
            return a;
        }
        static constexpr size_t kOtherAdvances = 65536;

        static const size_t kLongest = 32;           // characters of a kept word
        static const size_t kGeneration = 4096;      // words in each half
        static const size_t kLongestLine = 512;      // characters of a kept line
        static const size_t kLineGeneration = 128;   // lines in each half

    private:
        struct Halves {
            std::unordered_map<std::string, Extent> young, old;
        };
        // The halves text is kept in and how many texts fill each; null
        // for a text too long to keep.
        Halves *HalvesFor(const wxString &text, size_t *halfSize);
        static void Key(uint32_t font, const wxString &text, std::string *key);

        // A font's advances: pages of 256 codes of the first 65,536, made
        // when first used, and the other codes.
        struct Advances {
            std::vector<std::unique_ptr<std::array<int32_t, 256>>> pages;
            std::unordered_map<uint32_t, int32_t> others;
        };

        std::vector<wxString> fonts_;
        std::vector<Advances> advances_;  // by font
        Halves words_, lines_;
        std::string key_;
    };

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
    // sizes in extents_) and the labels'.
    struct Measuring;
    struct DeleteMeasuring {
        void operator()(Measuring *m) const;
    };
    using MeasuringPtr = std::unique_ptr<Measuring, DeleteMeasuring>;
    // The kept contexts, or else new ones owned by made.
    Measuring *MeasuringContexts(MeasuringPtr &made);
    MeasuringPtr measuring_;
    bool boundDpiChange_ = false;

    // The grid rows [a, b) that show the dictionary rows [from, to) the
    // window holds; false when it holds none of them.
    bool WindowRows(int32_t from, int32_t to, int *a, int *b) const;
    // The heights rows [from, to) fit, -1 for a hidden row; no more rows
    // than fill fill pixels.
    std::vector<int> FitBand(int from, int to, int fill);
    // Gives the rows from `from` on the heights fit names (-1: leave the
    // row) and moves the rows below by what the band grew or shrank.
    void SetBandHeights(int from, const std::vector<int> &fit);

    // What text measures on dc, from extents_ or measured there and kept.
    Extent Measured(wxDC &dc, const wxString &text);
    // The advances of word's characters on dc, from extents_ or measured
    // there and kept.
    void MeasuredAdvances(wxDC &dc, const wxString &word, std::vector<int32_t> &advances);
    // The number extents_ keeps what dc's font measures under.
    uint32_t DrawnFontId(wxDC &dc);

    // What a dictionary row was sized to: its height and minimal height.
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
    std::unordered_map<int32_t, Sized> sized_;  // by dictionary row; outside the window forgotten when full
    std::unordered_map<int32_t, Fit> fits_;  // by dictionary row, forgotten when it grows past kFitsKept
    Extents extents_;
    wxFont drawnFont_;      // the font and scale WrappedLines last measured in
    double drawnScale_ = 0;
    uint32_t drawnFontId_ = 0;
};

#endif
