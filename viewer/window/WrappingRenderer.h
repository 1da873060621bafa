// The dictionary's word-wrapping renderer. It draws what the toolkit's
// wrapping renderer draws, but the grid's text-size cache, handed to it,
// gives it the sizes of the words and lines: wrapping and placing the lines
// measure every word and line of every visible cell on each paint otherwise.
#ifndef QUILLO_WRAPPING_RENDERER_H
#define QUILLO_WRAPPING_RENDERER_H

#include "TextSizeCache.h"

#include <wx/grid.h>

#include <memory>

class WrappingRenderer : public wxGridCellAutoWrapStringRenderer {
public:
    // Draws with the sizes kept in sizes, which the grid it draws on
    // measures its rows with too.
    explicit WrappingRenderer(std::shared_ptr<TextSizeCache> sizes) : sizes_(std::move(sizes)) {}

    void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer *Clone() const override { return new WrappingRenderer(*this); }

    // The height the toolkit's wrapping renderer gives the cell for width,
    // its lines broken as WrapText breaks them (the toolkit's own breaking
    // measures the rest of a long word again at every cut) at the width
    // Draw breaks them at, the cell's less its grid line and border: the
    // toolkit's measures them up to three pixels wider, and a row then
    // hides its last line.
    int GetBestHeight(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, int row, int col, int width) override;

private:
    std::shared_ptr<TextSizeCache> sizes_;
};

#endif
