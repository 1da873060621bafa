#include "QuilloGrid.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <vector>

int QuilloGrid::FittingRowHeight(int row, wxDC &dc)
{
    int best = 0;
    for (int col = 0; col < GetNumberCols(); ++col) {
        if (!IsColShown(col))
            continue;
        wxGridCellAttr *attr = GetCellAttr(row, col);
        if (wxGridCellRenderer *renderer = attr->GetRenderer(this, row, col)) {
            // A wrapping cell's height depends on its column's width.
            best = std::max(best, renderer->GetBestHeight(*this, *attr, dc, row, col, GetColSize(col)));
            renderer->DecRef();
        }
        attr->DecRef();
    }
    // The row's label counts too, though this grid hides it.
    wxCoord w = 0, h = 0;
    dc.SetFont(GetLabelFont());
    dc.GetMultiLineTextExtent(GetRowLabelValue(row), &w, &h);
    best = std::max(best, int(h));
    return best == 0 ? GetDefaultRowSize() : best + 6;
}

void QuilloGrid::AutoSizeRowBand(int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, GetNumberRows());
    if (from >= to)
        return;
    HideCellEditControl();
    SaveEditControlValue();

    // Measure first: a hidden row is left as it is (-1).
    std::vector<int> fit(size_t(to - from), -1);
    wxClientDC dc(GetGridWindow());
    for (int row = from; row < to; ++row)
        if (GetRowHeight(row) != 0)
            fit[size_t(row - from)] = FittingRowHeight(row, dc);

    if (m_rowHeights.IsEmpty())
        InitRowHeights();
    int *heights = &m_rowHeights[0];
    int *bottoms = &m_rowBottoms[0];
    int shift = 0;
    for (int row = from; row < to; ++row) {
        int want = fit[size_t(row - from)];
        // Heights below the smallest acceptable one are refused, as by
        // SetRowSize; the minimal height is still recorded.
        if (want > 0 && want >= GetRowMinimalAcceptableHeight()) {
            shift += want - std::max(heights[row], 0);
            heights[row] = want;
        }
        bottoms[row] += shift;
        if (want > 0)
            SetRowMinimalHeight(row, want);
    }
    if (shift == 0)
        return;
    for (int row = to, n = GetNumberRows(); row < n; ++row)
        bottoms[row] += shift;
    InvalidateBestSize();
    if (GetBatchCount() == 0) {
        CalcDimensions();
        Refresh();
    }
}
