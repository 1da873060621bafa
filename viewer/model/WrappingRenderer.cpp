#include "WrappingRenderer.h"

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Characters at the end of a piece of a word measured alone whose widths are
// not trusted: a character's width can depend on the ones after it (kerning).
const size_t kContext = 8;

// Characters of a long text measured first: when they are already wider
// than a line, so is the text, and the whole of it is not measured. A few
// are tried first, enough for most columns: measuring costs by the
// character.
const size_t kProbes[] = {32, 256};

/* Whether text is surely wider than maxWidth: its first kProbes characters
** are, by more than a pixel of rounding. (Characters added to a text never
** make it narrower by more.) */
bool SurelyWider(const wxString &text, wxCoord maxWidth, const WrappingRenderer::Width &width)
{
    for (size_t probe : kProbes) {
        if (text.length() <= probe)
            return false;
        if (width(text.substr(0, probe)) > maxWidth + 1)
            return true;
    }
    return false;
}

/* The widths the first characters of word from start on reach, measured
** as dc measures the rest of the word alone (reach[j]: the j+1 first), at
** least up to one reaching past limit or else to the end of the word. Only a
** piece of the rest is measured, a bigger one while too few of its
** characters reach past limit: measuring the whole rest at every cut would
** make cutting a long word quadratic in its length. */
void MeasureRest(wxDC &dc, const wxString &word, size_t start, wxCoord limit, size_t guess, wxArrayInt &reach)
{
    const size_t left = word.length() - start;
    for (size_t piece = std::max<size_t>(guess, 16);; piece *= 2) {
        const bool whole = piece + kContext >= left;
        dc.GetPartialTextExtents(word.substr(start, whole ? left : piece + kContext), reach);
        if (whole || reach.size() <= kContext)
            return;
        // Widths past the characters of the text (a cluster of several
        // characters has one width) repeat the whole width: not trusted.
        const size_t trusted = reach.size() - kContext;
        if (reach[trusted - 1] > limit && reach[trusted - 1] < reach.back()) {
            reach.resize(trusted);
            return;
        }
    }
}

/* Puts the characters of word, wider than maxWidth, on lines of their own:
** as many as fit on each (at least one), as measured in the rest of the word
** alone. The rest that fits a line starts current; returns its width.
**
** The word is measured once as a whole, and the widths within the rest are
** taken as the differences of those. A check at the first cut shows whether
** that holds in dc's font (it does where every character is a cluster of
** its own, whole pixels wide); where it does not, each cut measures a piece
** of the rest alone instead, a little more than a line of it. */
wxCoord CutWord(wxDC &dc, const wxString &word, wxCoord maxWidth, const WrappingRenderer::Width &width,
                wxArrayString &lines, wxString &current)
{
    const size_t end = word.length();
    wxArrayInt whole, piece;
    dc.GetPartialTextExtents(word, whole);
    // A word of fewer clusters than characters (a ligature, a combining
    // mark) has a width for each cluster, then the whole width repeated:
    // cutting its rest moves those widths, so it is measured piece by piece.
    bool derived = whole.size() == end && (end < 2 || whole[end - 2] < whole[end - 1]), checked = false;
    size_t start = 0, n = 0;
    for (;;) {
        if (start == 0 || derived) {
            const wxCoord base = start == 0 ? 0 : whole[start - 1];
            for (n = 0; start + n < whole.size() && whole[start + n] - base <= maxWidth;)
                n++;
        } else {
            MeasureRest(dc, word, start, maxWidth, n + kContext, piece);
            for (n = 0; n < piece.size() && piece[n] <= maxWidth;)
                n++;
        }
        n = std::max<size_t>(n, 1);
        lines.push_back(word.substr(start, n));
        start += n;
        if (start >= end)
            return 0;  // nothing left: an empty rest
        if (derived && !checked) {
            // The check: the rest measured alone against the differences.
            checked = true;
            MeasureRest(dc, word, start, 2 * maxWidth + 2, 3 * n, piece);
            for (size_t j = 0; j < piece.size() && derived; j++)
                derived = piece[j] == whole[start + j] - whole[start - 1];
        }
        // Whether the rest fits: measured alone, unless it is surely wider,
        // less a pixel for rounding. The first `start` widths of the whole
        // word cover at least `start` characters (a cluster one or more).
        const wxCoord restAtLeast = whole.size() < start ? 0 : whole.back() - whole[start - 1] - 1;
        if (restAtLeast > maxWidth)
            continue;
        const wxString rest = word.substr(start);
        const wxCoord restWidth = width(rest);
        if (restWidth <= maxWidth) {
            current = rest;
            return restWidth;
        }
    }
}

// Whole pixels of a width in advance units, rounded as the toolkit rounds
// where characters reach.
wxCoord Pixels(int64_t units)
{
    return wxCoord((units + WrappingRenderer::kAdvanceUnits / 2) / WrappingRenderer::kAdvanceUnits);
}

int64_t Sum(const std::vector<int32_t> &advances)
{
    int64_t sum = 0;
    for (int32_t a : advances)
        sum += a;
    return sum;
}

/* CutWord for a word measured by the advances of its characters: as many
** characters on each line as reach no further than maxWidth (at least one),
** until the rest fits a line; the rest starts current; returns its width. */
wxCoord CutSummed(const wxString &word, const std::vector<int32_t> &advances, wxCoord maxWidth,
                  wxArrayString &lines, wxString &current)
{
    const size_t end = advances.size();
    int64_t rest = Sum(advances);
    for (size_t start = 0;;) {
        int64_t reach = 0;
        size_t n = 0;
        while (start + n < end && Pixels(reach + advances[start + n]) <= maxWidth)
            reach += advances[start + n++];
        if (n == 0)
            reach = advances[start + n++];
        lines.push_back(word.substr(start, n));
        start += n;
        rest -= reach;
        if (start >= end)
            return 0;  // nothing left: an empty rest
        if (Pixels(rest) <= maxWidth) {
            current = word.substr(start);
            return Pixels(rest);
        }
    }
}

}  // namespace

int32_t WrappingRenderer::Advance(wxDC &dc, wxUniChar c)
{
    const wxString alone(c);
    // The graphics context tells the fraction of a pixel the context's
    // whole-pixel widths round away; summing those would drift.
    if (wxGraphicsContext *gc = dc.GetGraphicsContext()) {
        if (dc.GetFont().IsOk()) {
            wxDouble w = 0, h = 0;
            gc->GetTextExtent(alone, &w, &h);
            return int32_t(std::lround(w * kAdvanceUnits));
        }
    }
    return dc.GetTextExtent(alone).x * kAdvanceUnits;
}

wxArrayString WrappingRenderer::WrapLines(wxDC &dc, const wxString &text, wxCoord maxWidth, const Width &width,
                                          const Advances &advances)
{
    const wxArrayString own = wxSplit(text, '\n', '\0');
    if (maxWidth <= 0)
        return own;
    wxArrayString lines;
    for (const wxString &line : own) {
        if (!SurelyWider(line, maxWidth, width) && width(line) <= maxWidth) {
            lines.push_back(line);
            continue;
        }
        wxString current;
        wxCoord used = 0;
        std::vector<int32_t> summed;
        wxStringTokenizer words(line, wxS(" \t"), wxTOKEN_RET_DELIMS);
        while (words.HasMoreTokens()) {
            const wxString word = words.GetNextToken();
            const bool byAdvances = word.length() > kLongestShapedWord;
            if (byAdvances)
                advances(word, summed);
            // A word surely wider than a line is cut whatever its width.
            const wxCoord w = byAdvances                           ? Pixels(Sum(summed))
                              : SurelyWider(word, maxWidth, width) ? maxWidth
                                                                   : width(word);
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
                used = byAdvances ? CutSummed(word, summed, maxWidth, lines, current)
                                  : CutWord(dc, word, maxWidth, width, lines, current);
            }
        }
        if (!current.empty())
            lines.push_back(current);
    }
    return lines;
}

int WrappingRenderer::GetBestHeight(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, int row, int col, int width)
{
    auto *measurer = dynamic_cast<TextMeasurer *>(&grid);
    if (measurer == nullptr)
        return wxGridCellAutoWrapStringRenderer::GetBestHeight(grid, attr, dc, row, col, width);
    // The line height in the font dc had before, as the toolkit takes it.
    const int lineHeight = dc.GetCharHeight();
    dc.SetFont(attr.GetFont());
    return int(measurer->WrappedLines(dc, grid.GetCellValue(row, col), width).size()) * lineHeight + 4;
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
    // Lines outside what dc shows are not drawn: a long word's cell can be
    // many screens high. (A context that knows no size of its own shows all.)
    const wxCoord shown = dc.GetSize().y;
    const wxCoord top = shown > 0 ? std::min(dc.DeviceToLogicalY(0), dc.DeviceToLogicalY(shown)) : INT_MIN;
    const wxCoord bottom = shown > 0 ? std::max(dc.DeviceToLogicalY(0), dc.DeviceToLogicalY(shown)) : INT_MAX;
    wxCoord y = rect.y + 1;
    for (const wxString &line : lines) {
        if (y > bottom)
            break;
        if (line.empty()) {
            y += dc.GetCharHeight();
            continue;
        }
        const wxCoord height = measurer->LineHeight(dc, line);
        if (y + height >= top)
            dc.DrawText(line, rect.x + 1, y);
        y += height;
    }
}
