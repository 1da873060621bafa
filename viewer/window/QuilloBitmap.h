// A picture button: a static picture whose two looks (on, off) are composed
// at run time from the parent's colour, a state background and its picture.
#ifndef QUILLO_QUILLO_BITMAP_H
#define QUILLO_QUILLO_BITMAP_H

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/statbmp.h>

class QuilloBitmap : public wxStaticBitmap {
public:
    // The three pictures stay the caller's; they must outlive the button.
    QuilloBitmap(wxWindow *parent, wxWindowID id, wxBitmap *picture, const wxPoint &pos,
                 const wxSize &size, wxBitmap *onBackground, wxBitmap *offBackground);
    ~QuilloBitmap() override;

    // Shows the on (true) or off look; composes only when the state changes.
    void SetState(bool on);

    // The look for on or off: as large as the on background (30 x 30 without
    // a valid one); a layer that failed to load is left out.
    wxBitmap ComposeLook(bool on);

    bool state;               // showing the on look
    wxBitmap *picture;        // drawn on top, aligned to the top left corner
    wxBitmap *onBackground;   // background of the on look; its size is the looks' size
    wxBitmap *offBackground;  // background of the off look

private:
    void ShowLook(bool on);
    void OnClick(wxMouseEvent &event);
    void OnClick(wxCommandEvent &event);
    void Press();

    wxDECLARE_EVENT_TABLE();
};

#endif
