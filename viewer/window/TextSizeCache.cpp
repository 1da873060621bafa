#include "TextSizeCache.h"

#include "TextWrap.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>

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
// each font once. What it measured is kept in known under the font, the
// resolution and the text.
class RememberingExtents : public wxGCDCImpl {
public:
    RememberingExtents(wxDC *owner, const wxWindowDC &dc, TextSizeCache::Extents &known)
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

    void DoGetTextExtent(const wxString &text, wxCoord *x, wxCoord *y, wxCoord *descent, wxCoord *leading,
                         const wxFont *font) const override
    {
        if (font != nullptr) {
            wxGCDCImpl::DoGetTextExtent(text, x, y, descent, leading, font);
            return;
        }
        const TextSizeCache::Extent e = known_.Get(font_, text, [&] {
            TextSizeCache::Extent m;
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
    TextSizeCache::Extents &known_;
};

// The widths WrapText asks for, as dc measures them in its font, whole
// texts and advances taken from sizes where known.
class CachedWrapMeasure : public WrapMeasure {
public:
    CachedWrapMeasure(TextSizeCache &sizes, wxDC &dc) : sizes_(sizes), dc_(dc) {}
    int Width(const wxString &text) override { return sizes_.Measured(dc_, text).x; }
    bool KnownWidth(const wxString &text, int *width) override
    {
        const TextSizeCache::Extent *e = sizes_.Kept(dc_, text);
        if (e != nullptr)
            *width = e->x;
        return e != nullptr;
    }
    void Reach(const wxString &text, wxArrayInt &reach) override { dc_.GetPartialTextExtents(text, reach); }
    void Advances(const wxString &word, std::vector<int32_t> &advances) override
    {
        sizes_.MeasuredAdvances(dc_, word, advances);
    }

private:
    TextSizeCache &sizes_;
    wxDC &dc_;
};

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

TextSizeCache::RememberingDC::RememberingDC(const wxWindowDC &screen, TextSizeCache &sizes)
    : wxDC(new RememberingExtents(this, screen, sizes.extents_))
{
}

uint32_t TextSizeCache::Extents::FontId(const wxString &fontKey)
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
void TextSizeCache::Extents::Key(uint32_t font, const wxString &text, std::string *key)
{
    key->assign(reinterpret_cast<const char *>(&font), sizeof font);
    for (wxString::const_iterator i = text.begin(); i != text.end(); ++i) {
        uint32_t c = uint32_t(wxUniChar(*i).GetValue());
        for (; c >= 0x80; c >>= 7)
            key->push_back(char(c & 0x7f));
        key->push_back(char(c | 0x80));
    }
}

TextSizeCache::Extents::Halves *TextSizeCache::Extents::HalvesFor(const wxString &text, size_t *halfSize)
{
    const size_t n = text.length();
    *halfSize = n <= kLongest ? kGeneration : kLineGeneration;
    return n <= kLongest ? &words_ : n <= kLongestLine ? &lines_ : nullptr;
}

const TextSizeCache::Extent *TextSizeCache::Extents::Find(uint32_t font, const wxString &text)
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

void TextSizeCache::Extents::Keep(uint32_t font, const wxString &text, const Extent &e)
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

int32_t TextSizeCache::Extents::FindAdvance(uint32_t font, uint32_t code) const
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

void TextSizeCache::Extents::KeepAdvance(uint32_t font, uint32_t code, int32_t advance)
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

int32_t TextSizeCache::Advance(wxDC &dc, wxUniChar c)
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

uint32_t TextSizeCache::DrawnFontId(wxDC &dc)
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

void TextSizeCache::MeasuredAdvances(wxDC &dc, const wxString &word, std::vector<int32_t> &advances)
{
    const uint32_t font = DrawnFontId(dc);
    advances.clear();
    advances.reserve(word.length());
    for (wxString::const_iterator i = word.begin(); i != word.end(); ++i) {
        const wxUniChar c = *i;
        advances.push_back(extents_.Advance(font, uint32_t(c.GetValue()), [&] { return Advance(dc, c); }));
    }
}

const TextSizeCache::Extent *TextSizeCache::Kept(wxDC &dc, const wxString &text)
{
    return extents_.Find(DrawnFontId(dc), text);
}

TextSizeCache::Extent TextSizeCache::Measured(wxDC &dc, const wxString &text)
{
    return extents_.Get(DrawnFontId(dc), text, [&] {
        Extent e;
        dc.GetTextExtent(text, &e.x, &e.y, &e.descent, &e.leading);
        return e;
    });
}

wxArrayString TextSizeCache::WrappedLines(wxDC &dc, const wxString &text, wxCoord maxWidth)
{
    CachedWrapMeasure measure(*this, dc);
    return WrapText(text, maxWidth, measure);
}

wxCoord TextSizeCache::LineHeight(wxDC &dc, const wxString &line)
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
