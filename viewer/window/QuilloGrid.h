// The dictionary grid: a wxGrid that sizes a band of rows to their text with
// one pass over the rows below the band.
//
// wxGrid keeps the bottom edge of every row and moves all those below a row
// whose height changes, so sizing sixty rows one by one near the top of a
// dictionary of millions of rows walks the whole dictionary sixty times.
#ifndef QUILLO_GRID_H
#define QUILLO_GRID_H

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

    // Gives every row in [from, to) the height and minimal height
    // AutoSizeRow(row, true) gives it, rows of the range outside the grid
    // left out. Cells spanning several rows or columns are measured as
    // single cells: this grid has none.
    void AutoSizeRowBand(int from, int to);

    // The minimal heights recorded, readable from outside.
    using wxGrid::GetRowMinimalHeight;

    // The lines text wraps to as the dictionary's renderer draws them, and
    // the size of a text, taken from extents_ where known.
    wxArrayString WrappedLines(wxDC &dc, const wxString &text, wxCoord maxWidth) override;
    wxSize TextSize(wxDC &dc, const wxString &text) override;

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
        static const size_t kGeneration = 16384;     // words in each half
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

    // The heights rows [from, to) fit, -1 for a hidden row.
    std::vector<int> FitBand(int from, int to);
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

    std::unordered_map<int, Fit> fits_;  // by row, forgotten when it grows past kFitsKept
    Extents extents_;
    wxFont drawnFont_;      // the font and scale WrappedLines last measured in
    double drawnScale_ = 0;
    uint32_t drawnFontId_ = 0;
};

#endif
