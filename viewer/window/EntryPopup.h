// A row's whole entry in a small window over the grid: the headword in bold
// and the translation under it, wrapped to a part of the screen's width
// (inside a word where a word is wider than that, as in scripts written
// without spaces) and scrolled where it is taller than the screen. It never
// takes the focus, so typing goes on in the search box.
#ifndef QUILLO_ENTRY_POPUP_H
#define QUILLO_ENTRY_POPUP_H

#include "DictionaryModel.h"

#include <wx/popupwin.h>
#include <wx/scrolwin.h>

#include <vector>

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

// text, or its first most characters and an ellipsis after them.
wxString ShownPart(const wxString &text, size_t most);

// The lines of the pop-up, drawn as they are scrolled into view.
class EntryText : public wxScrolled<wxWindow> {
public:
    struct Line {
        wxString text;
        bool bold = false;
        int y = 0;  // top edge, in the whole text
        int height = 0;
    };

    explicit EntryText(wxWindow *parent);

    // Wraps headword (bold) and body at width pixels; returns the size of
    // the whole text.
    wxSize LayOut(const wxString &headword, const wxString &body, int width);
    const std::vector<Line> &Lines() const { return lines; }

private:
    void AddLines(const wxString &text, bool bold, int width, wxSize &whole);
    void OnPaint(wxPaintEvent &event);

    wxFont normalFont, boldFont;
    std::vector<Line> lines;
};

class EntryPopup : public wxPopupWindow {
public:
    static constexpr int kMargin = 6;  // pixels around the text
    // Characters of the headword and the text under it that are laid out:
    // many screens of text, few enough to show at once. The rest is left
    // out behind an ellipsis (copying the row takes all of it).
    static constexpr size_t kMostShown = 16384;

    EntryPopup(wxWindow *parent, const DictionaryModel::Entry &entry);

    // Shows the pop-up near anchor (screen coordinates), inside the client
    // area of the display the parent is on.
    void ShowNear(const wxPoint &anchor);

    // The headword and the text under it as shown, before wrapping.
    const wxString &Headword() const { return headword; }
    const wxString &Body() const { return body; }
    EntryText *text;  // the wrapped lines, scrolled when they do not fit

private:
    wxString headword, body;
};

#endif
