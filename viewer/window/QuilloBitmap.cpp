#include "QuilloBitmap.h"

#include "AccessibleName.h"
#include "QuilloPanel.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/pen.h>

namespace {
const int kDefaultLookSize = 30;

wxBitmapBundle BundleOf(const wxBitmap *bitmap)
{
    return bitmap && bitmap->IsOk() ? wxBitmapBundle(*bitmap) : wxBitmapBundle();
}

wxSize Scaled(const wxSize &size, double scale)
{
    return wxSize(static_cast<int>(std::lround(size.x * scale)),
                  static_cast<int>(std::lround(size.y * scale)));
}

// Draws the layer's bitmap for scale, its top left w x h pixels (or less, if
// it is smaller), at (0, 0); pixels its mask or alpha marks transparent keep
// what lies below.
void DrawLayer(wxMemoryDC &target, const wxBitmapBundle &layer, double scale, const wxSize &look)
{
    if (!layer.IsOk())
        return;
    wxBitmap src = layer.GetBitmap(Scaled(layer.GetDefaultSize(), scale));
    if (!src.IsOk())
        return;
    // A bundle marks its larger bitmaps with their scale, which would make
    // the blit count in halved pixels; the look is drawn in plain pixels.
    if (src.GetScaleFactor() != 1.0)
        src = wxBitmap(src.ConvertToImage());
    wxMemoryDC source;
    source.SelectObjectAsSource(src);
    target.Blit(0, 0, std::min(look.x, src.GetWidth()), std::min(look.y, src.GetHeight()), &source,
                0, 0, wxCOPY, true);
    source.SelectObjectAsSource(wxNullBitmap);
}

// The label in bold, centred, about half as high as the look.
void DrawLabel(wxMemoryDC &target, const wxString &label, const wxSize &look)
{
    if (label.empty())
        return;
    wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).Bold());
    font.SetPixelSize(wxSize(0, std::max(6, look.y * 2 / 5)));
    target.SetFont(font);
    target.SetTextForeground(wxColour(40, 40, 40));
    target.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize text = target.GetTextExtent(label);
    target.DrawText(label, (look.x - text.x) / 2, (look.y - text.y) / 2);
}

// The mark: a filled dot with a white ring, so that it shows on dark and
// light pictures alike.
void DrawMark(wxMemoryDC &target, const wxSize &look)
{
    const wxPoint centre = QuilloBitmap::MarkCentre(look);
    const int radius = std::max(2, look.x / 8);
    target.SetPen(wxPen(*wxWHITE, std::max(1, radius / 3)));
    target.SetBrush(wxBrush(QuilloBitmap::kMarkColour, wxBRUSHSTYLE_SOLID));
    target.DrawCircle(centre, radius);
}
}

const wxColour QuilloBitmap::kMarkColour(0, 160, 70);

wxBEGIN_EVENT_TABLE(QuilloBitmap, wxStaticBitmap)
    EVT_LEFT_DOWN(QuilloBitmap::OnClick)
    EVT_BUTTON(-1, QuilloBitmap::OnClick)
wxEND_EVENT_TABLE()

QuilloBitmap::QuilloBitmap(wxWindow *parent, wxWindowID id, const wxBitmapBundle &thePicture,
                           const wxPoint &pos, const wxSize &size,
                           const wxBitmapBundle &onLook, const wxBitmapBundle &offLook)
    : wxStaticBitmap(parent, id, thePicture, pos, size, 0),
      state(false),
      picture(thePicture),
      onBackground(onLook),
      offBackground(offLook)
{
    ShowLook(false);
}

QuilloBitmap::QuilloBitmap(wxWindow *parent, wxWindowID id, wxBitmap *thePicture, const wxPoint &pos,
                           const wxSize &size, wxBitmap *onLook, wxBitmap *offLook)
    : QuilloBitmap(parent, id, BundleOf(thePicture), pos, size, BundleOf(onLook), BundleOf(offLook))
{
}

QuilloBitmap::~QuilloBitmap() = default;

void QuilloBitmap::SetState(bool on)
{
    if (on == state)
        return;
    ShowLook(on);
    state = on;
}

wxBitmap QuilloBitmap::ComposeLook(bool on)
{
    return ComposeLook(on, 1.0);
}

wxBitmap QuilloBitmap::ComposeLook(bool on, double scale)
{
    wxSize size(kDefaultLookSize, kDefaultLookSize);
    if (onBackground.IsOk())
        size = onBackground.GetDefaultSize();
    const wxSize look = Scaled(size, scale);
    wxBitmap result(look.x, look.y, -1);
    {
        wxMemoryDC target(result);
        target.SetBackground(wxBrush(GetParent()->GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
        target.Clear();
        DrawLayer(target, on ? onBackground : offBackground, scale, look);
        if (picture.IsOk())
            DrawLayer(target, picture, scale, look);
        else
            DrawLabel(target, fallbackLabel, look);
        if (marked)
            DrawMark(target, look);
        target.SelectObject(wxNullBitmap);
    }
    return result;
}

void QuilloBitmap::SetFallbackLabel(const wxString &label)
{
    fallbackLabel = label;
    ShowLook(state);
}

void QuilloBitmap::Describe(const wxString &accessibleName, const wxString &tooltip)
{
    baseName = accessibleName;
    baseTooltip = tooltip;
    DescribeMark();
}

void QuilloBitmap::SetMark(bool on)
{
    if (on == marked)
        return;
    marked = on;
    ShowLook(state);
    if (!baseName.empty() || !baseTooltip.empty())
        DescribeMark();
}

wxPoint QuilloBitmap::MarkCentre(const wxSize &look)
{
    const int radius = std::max(2, look.x / 8);
    return wxPoint(look.x - radius - 2, radius + 2);
}

void QuilloBitmap::DescribeMark()
{
    const char *has = " (has the word searched for)";
    SetAccessibleName(this, marked ? baseName + has : baseName);
    if (!marked || baseTooltip.empty()) {
        SetToolTip(baseTooltip);
        return;
    }
    // The hint stays last: the name's line gets the mark.
    const int lineEnd = baseTooltip.Find('\n');
    SetToolTip(lineEnd == wxNOT_FOUND ? baseTooltip + has
                                      : baseTooltip.Left(lineEnd) + has + baseTooltip.Mid(lineEnd));
}

void QuilloBitmap::ShowLook(bool on)
{
    // One look for an ordinary screen and one drawn at twice the pixels for
    // a screen scaled by two; the control shows the one its screen needs.
    const wxBitmap look = ComposeLook(on, 1.0);
    SetBitmap(wxBitmapBundle::FromBitmaps(look, ComposeLook(on, 2.0)));
    // The native control does not always follow a new image's size.
    SetSize(look.GetSize());
}

void QuilloBitmap::OnClick(wxMouseEvent &)
{
    Press();
}

void QuilloBitmap::OnClick(wxCommandEvent &)
{
    Press();
}

void QuilloBitmap::Press()
{
    // The parent is the search panel; any other parent (a test's plain
    // panel) has no commands to run.
    if (auto *panel = dynamic_cast<QuilloPanel *>(GetParent()))
        panel->HandleCommand(GetId());
}
