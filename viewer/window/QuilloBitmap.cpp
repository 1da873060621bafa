#include "QuilloBitmap.h"

#include "QuilloPanel.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/dcmemory.h>

namespace {
const int kDefaultLookSize = 30;

const wxBitmap &Initial(const wxBitmap *picture)
{
    return picture ? *picture : wxNullBitmap;
}

// Draws src's top left w x h pixels (or less, if src is smaller) at (0, 0);
// pixels its mask or alpha marks transparent keep what lies below.
void DrawLayer(wxMemoryDC &target, const wxBitmap *src, int w, int h)
{
    if (!src || !src->IsOk())
        return;
    wxMemoryDC source;
    source.SelectObjectAsSource(*src);
    target.Blit(0, 0, std::min(w, src->GetWidth()), std::min(h, src->GetHeight()), &source, 0,
                0, wxCOPY, true);
    source.SelectObjectAsSource(wxNullBitmap);
}
}

wxBEGIN_EVENT_TABLE(QuilloBitmap, wxStaticBitmap)
    EVT_LEFT_DOWN(QuilloBitmap::OnClick)
    EVT_BUTTON(-1, QuilloBitmap::OnClick)
wxEND_EVENT_TABLE()

QuilloBitmap::QuilloBitmap(wxWindow *parent, wxWindowID id, wxBitmap *picture, const wxPoint &pos,
                           const wxSize &size, wxBitmap *onBackground, wxBitmap *offBackground)
    : wxStaticBitmap(parent, id, Initial(picture), pos, size, 0),
      state(false),
      picture(picture),
      onBackground(onBackground),
      offBackground(offBackground)
{
    ShowLook(false);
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
    int w = kDefaultLookSize, h = kDefaultLookSize;
    if (onBackground && onBackground->IsOk()) {
        w = onBackground->GetWidth();
        h = onBackground->GetHeight();
    }
    wxBitmap look(w, h, -1);
    {
        wxMemoryDC target(look);
        target.SetBackground(wxBrush(GetParent()->GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
        target.Clear();
        DrawLayer(target, on ? onBackground : offBackground, w, h);
        DrawLayer(target, picture, w, h);
        target.SelectObject(wxNullBitmap);
    }
    return look;
}

void QuilloBitmap::ShowLook(bool on)
{
    wxBitmap look = ComposeLook(on);
    SetBitmap(look);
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
