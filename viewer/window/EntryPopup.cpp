/*
 * Wraps an entry's text into lines once, then paints from those lines on each scroll. The pop-up's
 * constructor limits the text, has EntryText lay it out with widths cached per font, and sizes
 * both windows from the result, laying out a second time when the scroll bar needs room. Each line
 * keeps its y position in the whole text, in rising order, and painting searches by that order.
 * LayOut drops the lines of an earlier call, so the size that counts is the one its last call
 * returned.
 */
#include "EntryPopup.h"

#include "TextWrap.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {
const int kLeastWrapWidth = 240;
// Lines measured for the pop-up's width: past them the text fills the
// wrapping width anyway.
const size_t kLinesMeasured = 256;
// Characters below this code are drawn in the text's own font, whose
// character height a line takes; a line with others may be drawn in a
// taller fallback font and is measured.
const wxUniChar::value_type kFirstFallbackCode = 0x0250;

// The widths of the short texts a wrap measures (its words, which repeat)
// and the advances of the characters it sums, in the font dc holds.
class WrapMeasures : public WrapMeasure {
public:
    explicit WrapMeasures(wxDC &measuringDC) : dc(measuringDC) {}

    int Width(const wxString &text) override
    {
        // Long texts seldom repeat, so they are measured each time and the map holds short keys
        // only.
        if (text.length() > kLongestKept)
            return dc.GetTextExtent(text).x;
        const auto [at, added] = widths.try_emplace(text.ToStdWstring(), 0);
        if (added)
            at->second = dc.GetTextExtent(text).x;
        return at->second;
    }

    void Reach(const wxString &text, wxArrayInt &reach) override { dc.GetPartialTextExtents(text, reach); }

    void Advances(const wxString &word, std::vector<int32_t> &out) override
    {
        out.clear();
        for (const wxUniChar c : word) {
            const auto [at, added] = advances.try_emplace(c.GetValue(), 0);
            if (added)
                at->second = Advance(c);
            out.push_back(at->second);
        }
    }

private:
    static const size_t kLongestKept = 32;
    static const int kRun = 16;

    // The character measured in a run of kRun of it: the fraction of a
    // pixel its whole-pixel width rounds away would add up over a long word.
    int32_t Advance(wxUniChar c)
    {
        const wxCoord run = dc.GetTextExtent(wxString(kRun, c)).x;
        // A run of 16 that measures 117 pixels gives 7.3125 pixels a character, where one measured
        // alone could give only 7 or 8. The product is taken in 64 bits so that it cannot overflow
        // before the division.
        return int32_t(int64_t{run} * kAdvanceUnits / kRun);
    }

    wxDC &dc;
    std::unordered_map<std::wstring, wxCoord> widths;
    std::unordered_map<wxUniChar::value_type, int32_t> advances;
};

bool MayNeedFallbackFont(const wxString &line)
{
    return std::any_of(line.begin(), line.end(), [](wxUniChar c) { return c.GetValue() >= kFirstFallbackCode; });
}
}  // namespace

int EntryWrapWidth(const wxRect &area)
{
    const int room = std::max(1, area.width - 2 * EntryPopup::kMargin);
    // An area 1920 wide gives 768; one 500 wide gives 240, as two fifths is only 200; one 200 wide
    // gives its room, 188.
    return std::min(room, std::max(kLeastWrapWidth, area.width * 2 / 5));
}

wxRect PlaceInside(const wxSize &size, const wxPoint &anchor, const wxRect &area)
{
    wxRect r(anchor, wxSize(std::min(size.x, area.width), std::min(size.y, area.height)));
    // GetRight() is the last pixel inside, hence the + 1. In an area from 0 to 1919, a window 400
    // wide anchored at 1800 moves to 1520. The outer max comes last, so the left edge wins.
    r.x = std::max(area.x, std::min(r.x, area.GetRight() + 1 - r.width));
    r.y = std::max(area.y, std::min(r.y, area.GetBottom() + 1 - r.height));
    return r;
}

wxString EntryBody(const DictionaryModel::Entry &entry)
{
    wxString body = entry.translation;
    if (!entry.notes.empty()) {
        wxString notes = entry.notes;
        // Tabs separate the further fields within notes.
        notes.Replace("\t", "\n");
        body << (body.empty() ? "" : "\n") << notes;
    }
    if (entry.cut)
        body << wxString::FromUTF8(" \xE2\x80\xA6");
    return body;
}

wxString ShownPart(const wxString &text, size_t most)
{
    if (text.length() <= most)
        return text;
    // The space and ellipsis come on top of most, so the result can be two characters longer than
    // it.
    return text.Left(most) + wxString::FromUTF8(" \xE2\x80\xA6");
}

EntryText::EntryText(wxWindow *parent) : wxScrolled<wxWindow>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL)
{
    // OnPaint clears the background itself, which this style requires.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    normalFont = GetFont();
    boldFont = normalFont.Bold();
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    Bind(wxEVT_PAINT, &EntryText::OnPaint, this);
}

wxSize EntryText::LayOut(const wxString &headword, const wxString &body, int width)
{
    lines.clear();
    wxSize whole(0, 0);
    AddLines(headword, true, width, whole);
    if (!body.empty())
        AddLines(body, false, width, whole);
    // Lines past the limit added nothing to whole.x, so the full width is taken lest one of them
    // be clipped.
    if (lines.size() > kLinesMeasured)
        whole.x = width;
    whole.x = std::max(whole.x, 1);
    return whole;
}

void EntryText::AddLines(const wxString &text, bool bold, int width, wxSize &whole)
{
    wxClientDC dc(this);
    dc.SetFont(bold ? boldFont : normalFont);
    // Made anew for each call: the kept widths are not keyed by font and hold only for the one set
    // above.
    WrapMeasures measures(dc);
    const wxArrayString wrapped = WrapText(text, width, measures);
    const int charHeight = dc.GetCharHeight();
    for (const wxString &line : wrapped) {
        Line l;
        l.text = line;
        l.bold = bold;
        // whole.y runs on from the headword into the body, which keeps lines sorted by y for
        // OnPaint.
        l.y = whole.y;
        l.height = charHeight;
        if (lines.size() < kLinesMeasured)
            whole.x = std::max(whole.x, std::min(width, dc.GetTextExtent(line).x));
        if (MayNeedFallbackFont(line))
            l.height = std::max(charHeight, dc.GetTextExtent(line).y);
        whole.y += l.height;
        lines.push_back(std::move(l));
    }
}

void EntryText::OnPaint(wxPaintEvent &)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // Shifts the origin by the scroll position, so lines are drawn at their y in the whole text.
    DoPrepareDC(dc);
    dc.SetTextForeground(GetForegroundColour());
    // Only the lines scrolled into view: the text may be thousands of lines.
    const int top = CalcUnscrolledPosition(wxPoint(0, 0)).y;
    const int bottom = top + GetClientSize().y;
    // Finds the first line that starts below top; the one before it may still reach into view.
    // With lines at 0, 20 and 40 and top at 25, it finds 40 and steps back to 20.
    auto line = std::upper_bound(lines.begin(), lines.end(), top, [](int y, const Line &l) { return y < l.y; });
    if (line != lines.begin())
        --line;
    for (; line != lines.end() && line->y < bottom; ++line) {
        dc.SetFont(line->bold ? boldFont : normalFont);
        dc.DrawText(line->text, 0, line->y);
    }
}

EntryPopup::EntryPopup(wxWindow *parent, const DictionaryModel::Entry &entry)
    : wxPopupWindow(parent, wxBORDER_SIMPLE)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    headword = ShownPart(entry.headword, kMostShown);
    // Headword and body share one limit: a headword of 16000 characters leaves 384 for the body,
    // and one that reaches the limit leaves the body empty.
    if (entry.headword.length() < kMostShown)
        body = ShownPart(EntryBody(entry), kMostShown - entry.headword.length());

    text = new EntryText(this);
    text->SetBackgroundColour(GetBackgroundColour());
    text->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    const wxRect area = wxDisplay(parent).GetClientArea();
    const wxSize room(std::max(1, area.width - 2 * kMargin), std::max(1, area.height - 2 * kMargin));
    wxSize whole = text->LayOut(headword, body, EntryWrapWidth(area));
    wxSize shown = whole;
    if (whole.y > room.y) {
        // Taller than the screen: scrolled, the scroll bar beside the text.
        const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, text);
        // Wrapping narrower can add lines, so whole is replaced and the virtual size below takes
        // the new height.
        if (whole.x + bar > room.x)
            whole = text->LayOut(headword, body, std::max(1, room.x - bar));
        shown = wxSize(std::min(room.x, whole.x + bar), room.y);
    }
    // One step scrolls by a line's height; the 0 turns sideways scrolling off.
    text->SetScrollRate(0, std::max(1, text->GetCharHeight()));
    text->SetVirtualSize(whole);
    text->SetSize(kMargin, kMargin, shown.x, shown.y);
    SetClientSize(shown.x + 2 * kMargin, shown.y + 2 * kMargin);
}

void EntryPopup::ShowNear(const wxPoint &anchor)
{
    const wxRect area = wxDisplay(GetParent()).GetClientArea();
    SetSize(PlaceInside(GetSize(), anchor, area));
    Show();
}
