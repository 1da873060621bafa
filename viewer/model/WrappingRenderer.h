// The dictionary's word-wrapping renderer. It draws what the toolkit's
// wrapping renderer draws, but a grid that remembers text sizes (a
// TextMeasurer) gives it the sizes of the words and lines: wrapping and
// placing the lines measure every word and line of every visible cell on
// each paint otherwise.
#ifndef QUILLO_WRAPPING_RENDERER_H
#define QUILLO_WRAPPING_RENDERER_H

#include <wx/grid.h>

#include <cstdint>
#include <functional>
#include <vector>

// Wraps and measures text for the renderer: what a grid that remembers
// text sizes offers.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // The lines text wraps to in maxWidth pixels in dc's font.
    virtual wxArrayString WrappedLines(wxDC &dc, const wxString &text, wxCoord maxWidth) = 0;

    // The size of text in dc's font, as dc's GetTextExtent gives it.
    virtual wxSize TextSize(wxDC &dc, const wxString &text) = 0;

    // The height of one of the lines WrappedLines gave, as TextSize gives it.
    virtual wxCoord LineHeight(wxDC &dc, const wxString &line) { return TextSize(dc, line).y; }
};

class WrappingRenderer : public wxGridCellAutoWrapStringRenderer {
public:
    void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer *Clone() const override { return new WrappingRenderer(*this); }

    // The height the toolkit's wrapping renderer gives the cell for width,
    // its lines broken as WrapLines breaks them: the toolkit's own breaking
    // measures the rest of a long word again at every cut.
    int GetBestHeight(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, int row, int col, int width) override;

    using Width = std::function<wxCoord(const wxString &)>;

    // Advances are kept in 1/kAdvanceUnits of a pixel: the toolkit lays
    // text out in fractions of pixels.
    static constexpr int32_t kAdvanceUnits = 1024;
    // How far the pen moves over c in dc's font, c measured alone.
    static int32_t Advance(wxDC &dc, wxUniChar c);
    // Fills advances with the Advance of each character of a word, in order.
    using Advances = std::function<void(const wxString &, std::vector<int32_t> &)>;

    // Characters of the longest word measured by the toolkit as a whole:
    // a longer one is measured and cut by the summed advances of its
    // characters (see WrapLines).
    static constexpr size_t kLongestShapedWord = 512;

    // The lines the toolkit's wrapping renderer breaks text into for
    // maxWidth pixels, each text measured by width as dc would measure it:
    // the text's own lines, each broken after the last whole word (with the
    // blanks after it) that fits, a word wider than a line cut where its
    // characters reach the edge.
    //
    // A word (with its blanks) of more than kLongestShapedWord characters
    // is measured by advances instead: its width and where its characters
    // reach are the sums of their advances, rounded to whole pixels. That
    // can differ from its shaped width by the kerning of the pairs inside
    // and by its ligatures, a few pixels a line at most (a line drawn wider
    // than the cell is clipped). This is deliberate: such words are not
    // prose, and cutting them as shaped costs a measuring call per line,
    // or per character with ligatures, where summing costs a look-up.
    static wxArrayString WrapLines(wxDC &dc, const wxString &text, wxCoord maxWidth, const Width &width,
                                   const Advances &advances);
};

#endif
