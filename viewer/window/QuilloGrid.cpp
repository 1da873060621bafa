#include "QuilloGrid.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

struct QuilloGrid::Measuring {
    wxClientDC window;
    TextSizeCache::RememberingDC cells;
    wxClientDC labels;
    Measuring(wxWindow *w, TextSizeCache &sizes, const wxFont &labelFont)
        : window(w), cells(window, sizes), labels(w)
    {
        labels.SetFont(labelFont);
    }
};

void QuilloGrid::DeleteMeasuring::operator()(Measuring *m) const
{
    delete m;
}

QuilloGrid::Measuring *QuilloGrid::MeasuringContexts(MeasuringPtr &made)
{
    // Making the contexts asks the display for its resolution, which waits
    // for it to finish what it was sent (the last rows drawn, say): the
    // contexts of a grid on the screen are kept until the resolution
    // changes. Those of a grid not shown yet are made for the call alone.
    if (measuring_)
        return measuring_.get();
    made.reset(new Measuring(GetGridWindow(), *textSizes_, GetLabelFont()));
    if (!GetGridWindow()->IsShownOnScreen())
        return made.get();
    if (!boundDpiChange_) {
        boundDpiChange_ = true;
        Bind(wxEVT_DPI_CHANGED, [this](wxDPIChangedEvent &event) {
            measuring_.reset();
            event.Skip();
        });
    }
    measuring_ = std::move(made);
    return measuring_.get();
}

int QuilloGrid::FittingRowHeight(int row, wxDC &dc, wxDC &labelDC)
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
    labelDC.GetMultiLineTextExtent(GetRowLabelValue(row), &w, &h);
    best = std::max(best, int(h));
    return best == 0 ? GetDefaultRowSize() : best + 6;
}

int QuilloGrid::AutoSizeRowBand(int from, int to, int fill)
{
    from = std::max(from, 0);
    to = std::min(to, GetNumberRows());
    if (from >= to)
        return std::max(from, to);
    HideCellEditControl();
    SaveEditControlValue();
    const std::vector<int> fit = FitBand(from, to, fill);
    SetBandHeights(from, fit);
    return from + int(fit.size());
}

std::vector<int> QuilloGrid::FitBand(int from, int to, int fill)
{
    // A hidden row is left as it is (-1). A row measured before with the
    // same texts, column widths and default height keeps what it measured
    // then; bands overlap as a word is typed.
    std::vector<int> fit(size_t(to - from), -1);
    size_t layout = std::hash<int>()(GetDefaultRowSize());
    for (int col = 0; col < GetNumberCols(); ++col)
        layout = layout * 1000003 ^ std::hash<int>()(GetColSize(col));
    if (fits_.size() > kFitsKept)
        fits_.clear();
    // Cells and labels are measured on contexts of their own, so that
    // neither changes font from row to row; made when first needed.
    MeasuringPtr made;
    Measuring *on = nullptr;
    int filled = 0;
    for (int row = from; row < to && filled < fill; ++row) {
        if (GetRowHeight(row) == 0)
            continue;
        size_t key = layout * 1000003 ^ std::hash<wxString>()(GetRowLabelValue(row));
        for (int col = 0; col < GetNumberCols(); ++col)
            key = key * 1000003 ^ std::hash<wxString>()(GetCellValue(row, col));
        const int32_t at = TableRow(row);
        auto known = fits_.find(at);
        int height;
        if (known != fits_.end() && known->second.key == key) {
            height = known->second.height;
        } else {
            if (!on)
                on = MeasuringContexts(made);
            height = FittingRowHeight(row, on->cells, on->labels);
            fits_[at] = Fit{key, height};
        }
        fit[size_t(row - from)] = height;
        filled += height;
        if (filled >= fill)
            fit.resize(size_t(row - from + 1));
    }
    return fit;
}

void QuilloGrid::SetBandHeights(int from, const std::vector<int> &fit)
{
    if (m_rowHeights.IsEmpty())
        InitRowHeights();
    int *heights = &m_rowHeights[0];
    int *bottoms = &m_rowBottoms[0];
    const int to = from + int(fit.size());
    if (sized_.size() > kSizedKept) {
        const int32_t first = FirstTableRow();
        const int32_t end = first + GetNumberRows();
        for (auto i = sized_.begin(); i != sized_.end();)
            i = i->first >= first && i->first < end ? std::next(i) : sized_.erase(i);
    }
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
        if (want > 0) {
            SetRowMinimalHeight(row, want);
            sized_[TableRow(row)] = Sized{heights[row], want};
        }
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

void QuilloGrid::ShowWindowOf(wxGridTableBase *rows)
{
    window_ = new RowWindowTable(rows);
    SetTable(window_, true, wxGridSelectCells);
    // The window's rows are scrolled a pixel at a time; the scroll bar for
    // the whole dictionary stands beside the grid.
    SetScrollLineY(1);
    ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_NEVER);
}

int QuilloGrid::GridRow(int32_t tableRow) const
{
    const int64_t at = int64_t{tableRow} - FirstTableRow();
    return at >= 0 && at < m_numRows ? int(at) : -1;
}

void QuilloGrid::RowsReplaced(int rowHeight)
{
    sized_.clear();
    fits_.clear();
    m_rowMinHeights.clear();
    SetDefaultRowSize(rowHeight, true);
    if (!window_)
        return;
    const int32_t n = window_->Rows()->GetNumberRows();
    window_->SetWindow(0, std::min(n, WindowRows()), true);
}

int32_t QuilloGrid::WindowRows()
{
    // Every row is at least as high as the smaller of the default height
    // and the smallest height sizing accepts.
    const int least = std::max(1, std::min(GetDefaultRowSize(), GetRowMinimalAcceptableHeight()));
    const int tall = std::max(GetClientSize().y, GetGridWindow() ? GetGridWindow()->GetClientSize().y : 0);
    return std::max(kLeastWindowRows, kRowsAbove + tall / least + 2);
}

void QuilloGrid::MoveWindowTo(int32_t top)
{
    if (!window_)
        return;
    const int32_t n = window_->Rows()->GetNumberRows();
    const int32_t count = std::min(n, WindowRows());
    const int32_t first = std::max(0, std::min(top - kRowsAbove, n - count));
    if (first == window_->First() && count == window_->Count())
        return;
    window_->SetWindow(first, count, false);
    // A selection stays with its grid cells, which now show other rows.
    ClearSelection();
    ApplyWindowHeights();
}

void QuilloGrid::ApplyWindowHeights()
{
    // The cached look is a grid row's; its colour is its table row's.
    ClearAttrCache();
    m_rowMinHeights.clear();
    bool anySized = false;
    for (int row = 0; row < m_numRows && !anySized; ++row)
        anySized = sized_.count(TableRow(row)) != 0;
    if (!anySized) {
        // All rows at the default height: wxGrid keeps no arrays then.
        m_rowHeights.Empty();
        m_rowBottoms.Empty();
    } else {
        InitRowHeights();
        int bottom = 0;
        for (int row = 0; row < m_numRows; ++row) {
            auto known = sized_.find(TableRow(row));
            if (known != sized_.end()) {
                m_rowHeights[row] = known->second.height;
                SetRowMinimalHeight(row, known->second.minimal);
            }
            bottom += m_rowHeights[row];
            m_rowBottoms[row] = bottom;
        }
    }
    InvalidateBestSize();
    if (GetBatchCount() == 0) {
        CalcDimensions();
        Refresh();
    }
}

bool QuilloGrid::WindowRows(int32_t from, int32_t to, int *a, int *b) const
{
    const int64_t first = FirstTableRow();
    *a = int(std::max<int64_t>(from, first) - first);
    *b = int(std::min<int64_t>(to, first + m_numRows) - first);
    return *a < *b;
}

int32_t QuilloGrid::AutoSizeTableRows(int32_t from, int32_t to, int fill)
{
    int a, b;
    if (!WindowRows(from, to, &a, &b))
        return std::max(from, to);
    return TableRow(AutoSizeRowBand(a, b, fill));
}

void QuilloGrid::MeasureTableRows(int32_t from, int32_t to)
{
    int a, b;
    if (WindowRows(from, to, &a, &b))
        FitBand(a, b, INT_MAX);
}

void QuilloGrid::ScrollRowToTop(int32_t row)
{
    const int at = GridRow(row);
    if (at < 0)
        return;
    MakeCellVisible(at, 0);
    int unitX = 0;
    int unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    if (unitY <= 0)
        return;
    int viewX = 0;
    int viewY = 0;
    GetViewStart(&viewX, &viewY);
    Scroll(viewX, CellToRect(at, 0).y / unitY);
}

int32_t QuilloGrid::RowAtViewTop()
{
    int unitX = 0;
    int unitY = 0;
    int viewX = 0;
    int viewY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    GetViewStart(&viewX, &viewY);
    const int top = viewY * unitY;
    const int row = YToRow(top);
    if (row < 0 || CellToRect(row, 0).y != top)
        return -1;
    return TableRow(row);
}
