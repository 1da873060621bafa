#include "WrappingRenderer.h"

#include <wx/dc.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace {

/* Puts the characters of word, wider than maxWidth, on lines of their own:
** as many as fit on each (at least one). The rest that fits a line starts
** current; returns its width. */
wxCoord CutWord(wxDC &dc, wxString word, wxCoord maxWidth, const WrappingRenderer::Width &width,
                wxArrayString &lines, wxString &current)
{
    for (;;) {
        wxArrayInt reach;
        dc.GetPartialTextExtents(word, reach);
        size_t n = 0;
        while (n < reach.size() && reach[n] <= maxWidth)
            n++;
        n = std::max<size_t>(n, 1);
        lines.push_back(word.substr(0, n));
        word = word.substr(n);
        // The rest is measured alone: its width on a line of its own may
        // differ from what it took after the cut characters.
        const wxCoord rest = width(word);
        if (rest <= maxWidth) {
            current = word;
            return rest;
        }
    }
}

}  // namespace

wxArrayString WrappingRenderer::WrapLines(wxDC &dc, const wxString &text, wxCoord maxWidth, const Width &width)
{
    const wxArrayString own = wxSplit(text, '\n', '\0');
    if (maxWidth <= 0)
        return own;
    wxArrayString lines;
    for (const wxString &line : own) {
        if (width(line) <= maxWidth) {
            lines.push_back(line);
            continue;
        }
        wxString current;
        wxCoord used = 0;
        wxStringTokenizer words(line, wxS(" \t"), wxTOKEN_RET_DELIMS);
        while (words.HasMoreTokens()) {
            const wxString word = words.GetNextToken();
            const wxCoord w = width(word);
            if (used + w < maxWidth) {
                current += word;
                used += w;
            } else if (w < maxWidth) {
                lines.push_back(current);
                current = word;
                used = w;
            } else {
                if (!current.empty()) {
                    lines.push_back(current);
                    current.clear();
                }
                used = CutWord(dc, word, maxWidth, width, lines, current);
            }
        }
        if (!current.empty())
            lines.push_back(current);
    }
    return lines;
}

void WrappingRenderer::Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rectCell, int row,
                            int col, bool isSelected)
{
    auto *measurer = dynamic_cast<TextMeasurer *>(&grid);
    if (measurer == nullptr) {
        wxGridCellAutoWrapStringRenderer::Draw(grid, attr, dc, rectCell, row, col, isSelected);
        return;
    }
    wxGridCellRenderer::Draw(grid, attr, dc, rectCell, row, col, isSelected);
    SetTextColoursAndFont(grid, attr, dc, isSelected);
    int hAlign, vAlign;
    attr.GetAlignment(&hAlign, &vAlign);
    wxRect rect = rectCell;
    rect.Inflate(-1);
    const wxArrayString lines = measurer->WrappedLines(dc, grid.GetCellValue(row, col), rect.GetWidth());
    if (hAlign != wxALIGN_LEFT || vAlign != wxALIGN_TOP) {
        grid.DrawTextRectangle(dc, lines, rect, hAlign, vAlign);
        return;
    }
    // Top left, as the grid places lines: one pixel in, each line below the
    // one before, an empty line as high as a character.
    if (lines.empty())
        return;
    wxDCClipper clip(dc, rect);
    wxCoord y = rect.y + 1;
    for (const wxString &line : lines) {
        if (line.empty()) {
            y += dc.GetCharHeight();
            continue;
        }
        dc.DrawText(line, rect.x + 1, y);
        y += measurer->TextSize(dc, line).y;
    }
}
