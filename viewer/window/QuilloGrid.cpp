#include "QuilloGrid.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// What text measured in font on dc is kept under: the font and the
// screen's resolution.
wxString FontKey(const wxDC &dc, const wxFont &font)
{
    const wxSize ppi = dc.GetPPI();
    wxString key;
    key << ppi.x << 'x' << ppi.y << '@' << dc.GetContentScaleFactor() << '\n';
    if (font.IsOk())
        key << font.GetNativeFontInfoDesc();
    return key;
}

// Measures text as the grid window's own context does, but each text in
// each font once: wrapping a cell measures it word by word, and the words
// of a dictionary repeat from row to row. What it measured is kept in known
// under the font, the resolution and the text.
class RememberingExtents : public wxGCDCImpl {
public:
    RememberingExtents(wxDC *owner, const wxWindowDC &dc, QuilloGrid::Extents &known)
        : wxGCDCImpl(owner, dc), screen_(dc), known_(known)
    {
        font_ = known_.FontId(FontKey(screen_, m_font));
    }

    // Every cell sets its font before it is measured: making the context's
    // font again for the same font is what costs.
    void SetFont(const wxFont &font) override
    {
        if (font.IsSameAs(m_font))
            return;
        wxGCDCImpl::SetFont(font);
        font_ = known_.FontId(FontKey(screen_, font));
    }

    void DoGetTextExtent(const wxString &text, wxCoord *x, wxCoord *y, wxCoord *descent,
                         wxCoord *leading, const wxFont *font) const override
    {
        if (font != nullptr) {
            wxGCDCImpl::DoGetTextExtent(text, x, y, descent, leading, font);
            return;
        }
        const QuilloGrid::Extent e = known_.Get(font_, text, [&] {
            QuilloGrid::Extent m;
            wxGCDCImpl::DoGetTextExtent(text, &m.x, &m.y, &m.descent, &m.leading, nullptr);
            return m;
        });
        if (x)
            *x = e.x;
        if (y)
            *y = e.y;
        if (descent)
            *descent = e.descent;
        if (leading)
            *leading = e.leading;
    }

private:
    const wxWindowDC &screen_;
    uint32_t font_ = 0;
    QuilloGrid::Extents &known_;
};

class MeasuringDC : public wxDC {
public:
    MeasuringDC(const wxWindowDC &dc, QuilloGrid::Extents &known) : wxDC(new RememberingExtents(this, dc, known)) {}
};

}  // namespace

struct QuilloGrid::Measuring {
    wxClientDC window;
    MeasuringDC cells;
    wxClientDC labels;
    Measuring(wxWindow *w, QuilloGrid::Extents &known, const wxFont &labelFont)
        : window(w), cells(window, known), labels(w)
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
    made.reset(new Measuring(GetGridWindow(), extents_, GetLabelFont()));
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

uint32_t QuilloGrid::Extents::FontId(const wxString &fontKey)
{
    auto at = std::find(fonts_.begin(), fonts_.end(), fontKey);
    if (at != fonts_.end())
        return uint32_t(at - fonts_.begin());
    fonts_.push_back(fontKey);
    return uint32_t(fonts_.size() - 1);
}

/* Makes the key of text in font: the font's number, then each character's
** code in as many bytes as it needs (seven bits a byte, the last byte
** marked), so that different texts never share a key. */
void QuilloGrid::Extents::Key(uint32_t font, const wxString &text, std::string *key)
{
    key->assign(reinterpret_cast<const char *>(&font), sizeof font);
    for (wxString::const_iterator i = text.begin(); i != text.end(); ++i) {
        uint32_t c = uint32_t(wxUniChar(*i).GetValue());
        for (; c >= 0x80; c >>= 7)
            key->push_back(char(c & 0x7f));
        key->push_back(char(c | 0x80));
    }
}

QuilloGrid::Extents::Halves *QuilloGrid::Extents::HalvesFor(const wxString &text, size_t *halfSize)
{
    const size_t n = text.length();
    *halfSize = n <= kLongest ? kGeneration : kLineGeneration;
    return n <= kLongest ? &words_ : n <= kLongestLine ? &lines_ : nullptr;
}

const QuilloGrid::Extent *QuilloGrid::Extents::Find(uint32_t font, const wxString &text)
{
    size_t halfSize;
    Halves *h = HalvesFor(text, &halfSize);
    if (h == nullptr)
        return nullptr;
    Key(font, text, &key_);
    auto at = h->young.find(key_);
    if (at != h->young.end())
        return &at->second;
    auto was = h->old.find(key_);
    if (was == h->old.end())
        return nullptr;
    Extent e = was->second;
    Keep(font, text, e);
    at = h->young.find(key_);
    return at != h->young.end() ? &at->second : nullptr;
}

void QuilloGrid::Extents::Keep(uint32_t font, const wxString &text, const Extent &e)
{
    size_t halfSize;
    Halves *h = HalvesFor(text, &halfSize);
    if (h == nullptr)
        return;
    Key(font, text, &key_);
    if (h->young.size() >= halfSize) {
        h->old = std::move(h->young);
        h->young.clear();
    }
    h->young[key_] = e;
}

int32_t QuilloGrid::Extents::FindAdvance(uint32_t font, uint32_t code) const
{
    if (font >= advances_.size())
        return kUnknown;
    const Advances &a = advances_[font];
    if (code < 0x10000) {
        const size_t page = code >> 8;
        return page < a.pages.size() && a.pages[page] ? (*a.pages[page])[code & 0xff] : kUnknown;
    }
    auto at = a.others.find(code);
    return at == a.others.end() ? kUnknown : at->second;
}

void QuilloGrid::Extents::KeepAdvance(uint32_t font, uint32_t code, int32_t advance)
{
    if (font >= advances_.size())
        advances_.resize(font + 1);
    Advances &a = advances_[font];
    if (code >= 0x10000) {
        if (a.others.size() >= kOtherAdvances)
            a.others.clear();
        a.others[code] = advance;
        return;
    }
    const size_t page = code >> 8;
    if (page >= a.pages.size())
        a.pages.resize(page + 1);
    if (!a.pages[page]) {
        a.pages[page].reset(new std::array<int32_t, 256>);
        a.pages[page]->fill(kUnknown);
    }
    (*a.pages[page])[code & 0xff] = advance;
}

uint32_t QuilloGrid::DrawnFontId(wxDC &dc)
{
    // The resolution is read again only with another font or scale: reading
    // it asks the display.
    const wxFont &font = dc.GetFont();
    const double scale = dc.GetContentScaleFactor();
    if (!drawnFont_.IsOk() || !font.IsSameAs(drawnFont_) || scale != drawnScale_) {
        drawnFont_ = font;
        drawnScale_ = scale;
        drawnFontId_ = extents_.FontId(FontKey(dc, font));
    }
    return drawnFontId_;
}

void QuilloGrid::MeasuredAdvances(wxDC &dc, const wxString &word, std::vector<int32_t> &advances)
{
    const uint32_t font = DrawnFontId(dc);
    advances.clear();
    advances.reserve(word.length());
    for (wxString::const_iterator i = word.begin(); i != word.end(); ++i) {
        const wxUniChar c = *i;
        advances.push_back(
            extents_.Advance(font, uint32_t(c.GetValue()), [&] { return WrappingRenderer::Advance(dc, c); }));
    }
}

QuilloGrid::Extent QuilloGrid::Measured(wxDC &dc, const wxString &text)
{
    return extents_.Get(DrawnFontId(dc), text, [&] {
        Extent e;
        dc.GetTextExtent(text, &e.x, &e.y, &e.descent, &e.leading);
        return e;
    });
}

wxArrayString QuilloGrid::WrappedLines(wxDC &dc, const wxString &text, wxCoord maxWidth)
{
    return WrappingRenderer::WrapLines(
        dc, text, maxWidth, [&](const wxString &t) { return Measured(dc, t).x; },
        [&](const wxString &word, std::vector<int32_t> &advances) { MeasuredAdvances(dc, word, advances); });
}

wxSize QuilloGrid::TextSize(wxDC &dc, const wxString &text)
{
    const Extent e = Measured(dc, text);
    return wxSize(e.x, e.y);
}

namespace {

// Whether every character of text is of the first 256 but the control
// ones, a tab allowed.
bool PrintableLatin1(const wxString &text)
{
    for (wxString::const_iterator i = text.begin(); i != text.end(); ++i) {
        const uint32_t c = uint32_t(wxUniChar(*i).GetValue());
        if (c > 0xff || (c < 0x20 && c != '\t') || (c >= 0x7f && c < 0xa0))
            return false;
    }
    return true;
}

}  // namespace

wxCoord QuilloGrid::LineHeight(wxDC &dc, const wxString &line)
{
    const uint32_t font = DrawnFontId(dc);
    if (const Extent *whole = extents_.Find(font, line))
        return whole->y;
    if (!line.empty() && PrintableLatin1(line)) {
        // Words as WrappedLines measured them: each with the blank after it.
        wxStringTokenizer words(line, wxS(" \t"), wxTOKEN_RET_DELIMS);
        bool alike = true;
        Extent first;
        for (bool any = false; alike && words.HasMoreTokens(); any = true) {
            const Extent *e = extents_.Find(font, words.GetNextToken());
            if (e == nullptr)
                alike = false;
            else if (!any)
                first = *e;
            else
                alike = e->y == first.y && e->descent == first.descent;
        }
        if (alike)
            return first.y;
    }
    return Measured(dc, line).y;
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
        const int32_t at = FirstRow() + row;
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
        const int32_t first = FirstRow();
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
            sized_[FirstRow() + row] = Sized{heights[row], want};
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

int QuilloGrid::GridRow(int32_t row) const
{
    const int64_t at = int64_t{row} - FirstRow();
    return at >= 0 && at < m_numRows ? int(at) : -1;
}

void QuilloGrid::DictionaryLoaded(int rowHeight)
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
    // The cached look is a grid row's; its colour is its dictionary row's.
    ClearAttrCache();
    m_rowMinHeights.clear();
    const int32_t first = FirstRow();
    bool anySized = false;
    for (int row = 0; row < m_numRows && !anySized; ++row)
        anySized = sized_.count(first + row) != 0;
    if (!anySized) {
        // All rows at the default height: wxGrid keeps no arrays then.
        m_rowHeights.Empty();
        m_rowBottoms.Empty();
    } else {
        InitRowHeights();
        int bottom = 0;
        for (int row = 0; row < m_numRows; ++row) {
            auto known = sized_.find(first + row);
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
    const int64_t first = FirstRow();
    *a = int(std::max<int64_t>(from, first) - first);
    *b = int(std::min<int64_t>(to, first + m_numRows) - first);
    return *a < *b;
}

int32_t QuilloGrid::AutoSizeDictionaryRows(int32_t from, int32_t to, int fill)
{
    int a, b;
    if (!WindowRows(from, to, &a, &b))
        return std::max(from, to);
    return FirstRow() + AutoSizeRowBand(a, b, fill);
}

void QuilloGrid::MeasureDictionaryRows(int32_t from, int32_t to)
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
    return FirstRow() + row;
}
