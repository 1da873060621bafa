#include "QuilloGrid.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>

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

void QuilloGrid::AutoSizeRowBand(int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, GetNumberRows());
    if (from >= to)
        return;
    HideCellEditControl();
    SaveEditControlValue();
    SetBandHeights(from, FitBand(from, to));
}

std::vector<int> QuilloGrid::FitBand(int from, int to)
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
    std::unique_ptr<wxClientDC> window, labelDC;
    std::unique_ptr<MeasuringDC> dc;
    for (int row = from; row < to; ++row) {
        if (GetRowHeight(row) == 0)
            continue;
        size_t key = layout * 1000003 ^ std::hash<wxString>()(GetRowLabelValue(row));
        for (int col = 0; col < GetNumberCols(); ++col)
            key = key * 1000003 ^ std::hash<wxString>()(GetCellValue(row, col));
        auto known = fits_.find(row);
        if (known != fits_.end() && known->second.key == key) {
            fit[size_t(row - from)] = known->second.height;
            continue;
        }
        if (!dc) {
            window.reset(new wxClientDC(GetGridWindow()));
            dc.reset(new MeasuringDC(*window, extents_));
            labelDC.reset(new wxClientDC(GetGridWindow()));
            labelDC->SetFont(GetLabelFont());
        }
        int height = FittingRowHeight(row, *dc, *labelDC);
        fits_[row] = Fit{key, height};
        fit[size_t(row - from)] = height;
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
