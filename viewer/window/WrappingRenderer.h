// The dictionary's word-wrapping renderer. It draws what the toolkit's
// wrapping renderer draws, but the grid's text-size cache, handed to it,
// gives it the sizes of the words and lines: wrapping and placing the lines
// measure every word and line of every visible cell on each paint otherwise.
// While full-text hits are shown, the text they matched is drawn on a
// marker colour.
#ifndef QUILLO_WRAPPING_RENDERER_H
#define QUILLO_WRAPPING_RENDERER_H

#include "FullTextScanner.h"
#include "TextSizeCache.h"

#include <wx/grid.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class WrappingRenderer : public wxGridCellAutoWrapStringRenderer {
public:
    // The marker's colour behind matched text.
    static const wxColour kMatchMarker;

    // Draws with the sizes kept in sizes, which the grid it draws on
    // measures its rows with too; hitQuery tells what the rows shown were
    // searched for (null: nothing to mark).
    WrappingRenderer(std::shared_ptr<TextSizeCache> sizes, std::function<const FullTextQuery *()> hitQuery = {})
        : sizes_(std::move(sizes)), hitQuery_(std::move(hitQuery))
    {
    }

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
    // Marks the matched characters of cell that line, starting at character
    // lineStart of it, shows at (x, y).
    void MarkMatches(wxDC &dc, const wxString &line, size_t lineStart, const std::vector<std::pair<size_t, size_t>> &matches,
                     wxCoord x, wxCoord y, wxCoord height) const;

    std::shared_ptr<TextSizeCache> sizes_;
    std::function<const FullTextQuery *()> hitQuery_;
};

#endif
