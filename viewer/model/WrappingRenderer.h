// The dictionary's word-wrapping renderer. It draws what the toolkit's
// wrapping renderer draws, but a grid that remembers text sizes (a
// TextMeasurer) gives it the sizes of the words and lines: wrapping and
// placing the lines measure every word and line of every visible cell on
// each paint otherwise.
#ifndef QUILLO_WRAPPING_RENDERER_H
#define QUILLO_WRAPPING_RENDERER_H

#include <wx/grid.h>

#include <functional>

// Wraps and measures text for the renderer: what a grid that remembers
// text sizes offers.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // The lines text wraps to in maxWidth pixels in dc's font.
    virtual wxArrayString WrappedLines(wxDC &dc, const wxString &text, wxCoord maxWidth) = 0;

    // The size of text in dc's font, as dc's GetTextExtent gives it.
    virtual wxSize TextSize(wxDC &dc, const wxString &text) = 0;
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

    // The lines the toolkit's wrapping renderer breaks text into for
    // maxWidth pixels, each text measured by width as dc would measure it:
    // the text's own lines, each broken after the last whole word (with the
    // blanks after it) that fits, a word wider than a line cut where its
    // characters reach the edge.
    static wxArrayString WrapLines(wxDC &dc, const wxString &text, wxCoord maxWidth, const Width &width);
};

#endif
