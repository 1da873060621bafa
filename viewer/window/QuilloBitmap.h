// A picture button: a static picture whose two looks (on, off) are composed
// at run time from the parent's colour, a state background and its picture,
// for screens at scale 1 and 2. Its name, older than this code's naming
// style, is kept on purpose.
#ifndef QUILLO_QUILLO_BITMAP_H
#define QUILLO_QUILLO_BITMAP_H

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/statbmp.h>

class QuilloBitmap : public wxStaticBitmap {
public:
    // The button keeps its own references to the three pictures; an empty
    // bundle is a layer that is left out.
    QuilloBitmap(wxWindow *parent, wxWindowID id, const wxBitmapBundle &picture, const wxPoint &pos,
                 const wxSize &size, const wxBitmapBundle &onBackground,
                 const wxBitmapBundle &offBackground);
    // The same with plain pictures; a null or invalid one is left out.
    QuilloBitmap(wxWindow *parent, wxWindowID id, wxBitmap *picture, const wxPoint &pos,
                 const wxSize &size, wxBitmap *onBackground, wxBitmap *offBackground);
    ~QuilloBitmap() override;

    // Shows the on (true) or off look; composes only when the state changes.
    void SetState(bool on);

    // The look for on or off at scale 1: as large as the on background
    // (30 x 30 without a valid one); a layer that failed to load is left out.
    wxBitmap ComposeLook(bool on);
    // The same look drawn at scale (2 for a screen scaled by two) from the
    // layers' bitmaps for that scale: scale times as many pixels each way.
    wxBitmap ComposeLook(bool on, double scale);

    // Letters drawn centred over the background when there is no picture
    // (a dictionary without one shows its initials); the look is shown again.
    void SetFallbackLabel(const wxString &label);
    // The tooltip and the accessible name (see AccessibleName.h).
    void Describe(const wxString &accessibleName, const wxString &tooltip);

    // Shows or hides the mark, a dot in the top right corner that tells the
    // typed word begins an entry of the button's dictionary; both are told
    // in the tooltip and the accessible name too. Draws only on a change.
    void SetMark(bool on);
    // The centre of the mark's dot in a look of size look, and its colour.
    static wxPoint MarkCentre(const wxSize &look);
    static const wxColour kMarkColour;

    bool state;                   // showing the on look
    wxBitmapBundle picture;       // drawn on top, aligned to the top left corner
    wxBitmapBundle onBackground;  // background of the on look; its size is the looks' size
    wxBitmapBundle offBackground; // background of the off look
    wxString fallbackLabel;       // drawn instead of a missing picture
    bool marked = false;          // showing the mark

private:
    void ShowLook(bool on);
    void OnClick(wxMouseEvent &event);
    void OnClick(wxCommandEvent &event);
    void Press();
    void DescribeMark();

    wxString baseName, baseTooltip;  // as Describe gave them, without the mark

    wxDECLARE_EVENT_TABLE();
};

#endif
