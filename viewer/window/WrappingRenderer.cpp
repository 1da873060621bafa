#include "WrappingRenderer.h"

#include <wx/dc.h>

#include <algorithm>
#include <climits>

int WrappingRenderer::GetBestHeight(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, int row, int col, int width)
{
    // The line height in the font dc had before, as the toolkit takes it.
    const int lineHeight = dc.GetCharHeight();
    dc.SetFont(attr.GetFont());
    // Wrapped as Draw wraps it: in the cell the grid gives it, which leaves
    // out the grid line, inside a border of one pixel.
    const int drawnWidth = std::max(1, width - (grid.GridLinesEnabled() ? 1 : 0) - 2);
    return int(sizes_->WrappedLines(dc, grid.GetCellValue(row, col), drawnWidth).size()) * lineHeight + 4;
}

void WrappingRenderer::Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rectCell, int row, int col,
                            bool isSelected)
{
    wxGridCellRenderer::Draw(grid, attr, dc, rectCell, row, col, isSelected);
    SetTextColoursAndFont(grid, attr, dc, isSelected);
    int hAlign, vAlign;
    attr.GetAlignment(&hAlign, &vAlign);
    wxRect rect = rectCell;
    rect.Inflate(-1);
    const wxArrayString lines = sizes_->WrappedLines(dc, grid.GetCellValue(row, col), rect.GetWidth());
    if (hAlign != wxALIGN_LEFT || vAlign != wxALIGN_TOP) {
        grid.DrawTextRectangle(dc, lines, rect, hAlign, vAlign);
        return;
    }
    // Top left, as the grid places lines: one pixel in, each line below the
    // one before, an empty line as high as a character.
    if (lines.empty())
        return;
    wxDCClipper clip(dc, rect);
    // Lines outside what dc shows are not drawn: a long word's cell can be
    // many screens high. (A context that knows no size of its own shows all.)
    const wxCoord shown = dc.GetSize().y;
    const wxCoord top = shown > 0 ? std::min(dc.DeviceToLogicalY(0), dc.DeviceToLogicalY(shown)) : INT_MIN;
    const wxCoord bottom = shown > 0 ? std::max(dc.DeviceToLogicalY(0), dc.DeviceToLogicalY(shown)) : INT_MAX;
    const FullTextQuery *query = hitQuery_ ? hitQuery_() : nullptr;
    const wxString cell = query ? grid.GetCellValue(row, col) : wxString();
    const std::vector<std::pair<size_t, size_t>> matches =
        query ? MatchedCharacters(cell.utf8_string(), *query) : std::vector<std::pair<size_t, size_t>>();
    size_t lineStart = 0;  // where the line stands in the cell, in characters
    wxCoord y = rect.y + 1;
    for (const wxString &line : lines) {
        if (y > bottom)
            break;
        if (line.empty()) {
            y += dc.GetCharHeight();
            continue;
        }
        const wxCoord height = sizes_->LineHeight(dc, line);
        if (!matches.empty()) {
            const size_t at = cell.find(line, lineStart);
            lineStart = at == wxString::npos ? lineStart : at;
        }
        if (y + height >= top) {
            if (!matches.empty())
                MarkMatches(dc, line, lineStart, matches, rect.x + 1, y, height);
            dc.DrawText(line, rect.x + 1, y);
        }
        lineStart += line.length();
        y += height;
    }
}

const wxColour WrappingRenderer::kMatchMarker(255, 214, 64);

void WrappingRenderer::MarkMatches(wxDC &dc, const wxString &line, size_t lineStart,
                                   const std::vector<std::pair<size_t, size_t>> &matches, wxCoord x, wxCoord y,
                                   wxCoord height) const
{
    const size_t lineEnd = lineStart + line.length();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kMatchMarker));
    for (const auto &[begin, end] : matches) {
        if (end <= lineStart || begin >= lineEnd)
            continue;
        const size_t from = std::max(begin, lineStart) - lineStart, to = std::min(end, lineEnd) - lineStart;
        const wxCoord left = from == 0 ? 0 : dc.GetTextExtent(line.Left(from)).x;
        const wxCoord right = dc.GetTextExtent(line.Left(to)).x;
        dc.DrawRectangle(x + left, y, right - left, height);
    }
}
