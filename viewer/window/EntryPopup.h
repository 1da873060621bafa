// A row's whole entry in a small window over the grid: the headword in bold
// and the translation under it, wrapped to a part of the screen's width.
// It never takes the focus, so typing goes on in the search box.
#ifndef QUILLO_ENTRY_POPUP_H
#define QUILLO_ENTRY_POPUP_H

#include "DictionaryModel.h"

#include <wx/popupwin.h>

class wxStaticText;

// The width the pop-up's text wraps at: two fifths of the display's client
// area, at least 240 pixels, never wider than the area less the margins.
int EntryWrapWidth(const wxRect &area);

// Where a window of size goes near anchor: there, moved left and up as far
// as needed to stay inside area; a window larger than the area is cut to
// it and takes its top left corner.
wxRect PlaceInside(const wxSize &size, const wxPoint &anchor, const wxRect &area);

// The text under the headword: the translation, then the further fields,
// each on a line of its own; an ellipsis where the line was cut.
wxString EntryBody(const DictionaryModel::Entry &entry);

class EntryPopup : public wxPopupWindow {
public:
    static constexpr int kMargin = 6;  // pixels around the text

    EntryPopup(wxWindow *parent, const DictionaryModel::Entry &entry);

    // Shows the pop-up near anchor (screen coordinates), inside the client
    // area of the display the parent is on.
    void ShowNear(const wxPoint &anchor);

    wxStaticText *headword;  // the headword, bold
    wxStaticText *body;      // EntryBody, wrapped; hidden when empty
};

#endif
